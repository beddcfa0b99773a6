// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cli/WatermarkOptions.h"

namespace vellora::cli {
namespace {

// Runs watermark flags through a real CLI11 parser and checks the control values they become, or
// that parsing throws. The options are registered first because parsing fills them in, and only
// then are they converted. A parse error passes straight through to the calling test.
WatermarkControls Parse(std::vector<std::string> Args) {
    CLI::App App;
    WatermarkOptions Options;
    AddWatermarkOptions(App, Options);
    Args.insert(Args.begin(), "prog");
    std::vector<const char*> Argv;
    for (const auto& A : Args) Argv.push_back(A.c_str());
    App.parse(static_cast<int>(Argv.size()), Argv.data());
    return ToWatermarkControls(Options);
}

TEST(WatermarkOptionsTest, FlagsBecomeTheDialogsValues) {
    const WatermarkControls C =
        Parse({"--watermark", "  Draft ", "--watermark-font", "DejaVu Serif", "--watermark-size", "36",
               "--watermark-color", "#12aB34", "--watermark-angle", "360", "--watermark-position", "rightupper",
               "--watermark-offset", "-20", "--watermark-italic"});
    EXPECT_EQ(C.Text, "  Draft ");
    EXPECT_EQ(C.Font.Name, "DejaVu Serif");
    EXPECT_EQ(C.Font.Size, 36);
    // The colour has red 0x12, green 0xAB and blue 0x34, so blue ends up in the top byte; hex
    // digits of either case are accepted.
    EXPECT_EQ(C.Font.Color, 0x34AB12u); // red in the low byte
    EXPECT_TRUE(C.Font.Italic);
    EXPECT_FALSE(C.Font.Bold);
    EXPECT_EQ(C.Angle, 360);
    EXPECT_EQ(C.PositionIndex, 2);
    EXPECT_EQ(C.Offset, -20);

    // With no flags at all parsing still succeeds, so none of them is required.
    const WatermarkControls Defaults = Parse({});
    EXPECT_EQ(Defaults.Text, "");
    EXPECT_EQ(Defaults.Font.Name, "Arial");
    EXPECT_EQ(Defaults.PositionIndex, 1);
    EXPECT_EQ(Parse({"--watermark-position", "aboveleft"}).PositionIndex, 0);
}

TEST(WatermarkOptionsTest, RefusesValuesOutsideTheChoices) {
    // The first row spells out its type so that the compiler can deduce the element type of the
    // whole list. Each row pairs one flag with one bad value; the position fails for its trailing
    // space.
    for (const std::vector<std::string>& Bad : {std::vector<std::string>{"--watermark-color", "#12345"},
                                                {"--watermark-color", "#GG0000"},
                                                {"--watermark-color", "123456"},
                                                {"--watermark-angle", "-1"},
                                                {"--watermark-size", "0"},
                                                {"--watermark-position", "centered "},
                                                {"--watermark-font", ""},
                                                {"--watermark-offset", "x"}}) {
        EXPECT_THROW(Parse(Bad), CLI::ParseError) << Bad[0] << " " << Bad[1];
    }
}

} // namespace
} // namespace vellora::cli
