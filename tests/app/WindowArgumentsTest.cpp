// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/WindowArguments.h"
#include "platform/system/FileVersion.h"

namespace vellora {
namespace {

using ::testing::HasSubstr;

// Checks the step that answers information arguments before a window is made: it writes the answer
// to the given stream and returns 0, or returns no value when the window should open. Both tests
// compare the result together with the text written.
TEST(WindowArguments, HelpAndVersionAnswerWithoutAWindow) {
    for (const char* Asked : {"--help", "-h"}) {
        std::ostringstream Out;
        EXPECT_EQ(AnswerInformationArguments({"vellora", Asked}, Out), 0) << Asked;
        EXPECT_THAT(Out.str(), HasSubstr("Usage: vellora [OPTIONS] [FILE]")) << Asked;
    }
    std::ostringstream Out;
    EXPECT_EQ(AnswerInformationArguments({"vellora", "--version"}, Out), 0);
    EXPECT_EQ(Out.str(), "vellora " + ProgramFileVersion() + "\n");
}

TEST(WindowArguments, AFileOrNothingOpensTheWindow) {
    // Only the first argument asks: a file named like an option elsewhere still opens.
    for (const std::vector<std::string>& Arguments : std::vector<std::vector<std::string>>{
             {"vellora"}, {"vellora", "talk.ppt"}, {"vellora", "talk.ppt", "--help"}, {"vellora", "--helpme"}}) {
        std::ostringstream Out;
        // An empty optional is distinct from 0, which means answered. "--helpme" gets it too, so
        // the option must match as a whole and not by its beginning.
        EXPECT_EQ(AnswerInformationArguments(Arguments, Out), std::nullopt) << Arguments.back();
        EXPECT_EQ(Out.str(), "");
    }
}

} // namespace
} // namespace vellora
