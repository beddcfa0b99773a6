#include <sstream>

#include <gtest/gtest.h>

#include "cli/TerminalProgress.h"
#include "cli/WatermarkOptions.h"

namespace vellora::cli {
namespace {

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
    EXPECT_EQ(C.Font.Color, 0x34AB12u); // red in the low byte
    EXPECT_TRUE(C.Font.Italic);
    EXPECT_FALSE(C.Font.Bold);
    EXPECT_EQ(C.Angle, 360);
    EXPECT_EQ(C.PositionIndex, 2);
    EXPECT_EQ(C.Offset, -20);

    const WatermarkControls Defaults = Parse({});
    EXPECT_EQ(Defaults.Text, "");
    EXPECT_EQ(Defaults.Font.Name, "Arial");
    EXPECT_EQ(Defaults.PositionIndex, 1);
    EXPECT_EQ(Parse({"--watermark-position", "aboveleft"}).PositionIndex, 0);
}

TEST(WatermarkOptionsTest, RefusesValuesOutsideTheChoices) {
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

TEST(TerminalProgressTest, PlainLinesOrABarWithTheIntegerPercentage) {
    std::ostringstream Lines;
    TerminalProgress Plain(Lines, false);
    Plain.ProgressStart(3);
    for (int I = 0; I < 4; ++I) EXPECT_FALSE(Plain.ProgressStep(1)); // one too many stays at 100
    Plain.ProgressEnd();
    EXPECT_EQ(Lines.str(), "完成:33%\n完成:66%\n完成:100%\n");

    std::ostringstream Screen;
    TerminalProgress Bar(Screen, true);
    Bar.ProgressStart(2);
    Bar.ProgressStep(1);
    Bar.ProgressStep(1);
    Bar.ProgressEnd();
    EXPECT_EQ(Screen.str(), "\r[###############               ] 完成:50%"
                            "\r[##############################] 完成:100%\n");

    std::ostringstream Empty;
    TerminalProgress None(Empty, true);
    None.ProgressStart(0); // a document without pages: no step, nothing shown
    None.ProgressEnd();
    EXPECT_EQ(Empty.str(), "");
}

} // namespace
} // namespace vellora::cli
