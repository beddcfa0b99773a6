// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/FileLoop.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {

// Runs the command line as a user would, with its working folders in a folder of
// the test's own, and keeps what it printed.
class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir_.File("tmp"));
        const char* Old = std::getenv("TMPDIR");
        OldTmp_ = Old ? std::optional<std::string>(Old) : std::nullopt;
        ::setenv("TMPDIR", Dir_.File("tmp").c_str(), 1);
    }
    void TearDown() override {
        if (OldTmp_)
            ::setenv("TMPDIR", OldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::string Photo(const std::string& Name) {
        fixtures::WriteJpeg(Dir_.File(Name), 40, 30, fixtures::Solid({0, 0, 200}));
        return Dir_.File(Name);
    }
    int Run(std::vector<std::string> Args) {
        Args.insert(Args.begin(), "vellora-convert");
        Out_.str("");
        Err_.str("");
        return cli::RunCommandLine(Args, cli::MakeFileCommands(), Out_, Err_);
    }
    TempDir Dir_;
    std::optional<std::string> OldTmp_;
    std::ostringstream Out_, Err_;
};

} // namespace vellora::test
