// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark stamp as written on the page's content lines.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PptPdfContent.h"
#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"

namespace vellora {
namespace {
namespace fs = std::filesystem;

class FixedColors final : public IStrokeColorSource {
public:
    int NextComponent() override { return Next++; }
    int Next = 10;
};

// Writes one page (landscape or portrait A4) stamped once with Settings and
// returns its content lines.
std::vector<std::string> Stamp(const WatermarkSettings& Settings, bool Landscape, FixedColors& Colors) {
    const std::string Pdf =
        fs::temp_directory_path().string() + "/vellora-watermark-" + std::to_string(::getpid()) + ".pdf";
    TPDFDocument Document;
    Document.SetShellOpener([](const std::string&) {});
    Document.SetCompression(ctNone);
    Document.SetFileName(Pdf);
    Document.BeginDoc();
    if (Landscape) Document.CurrentPage()->SetOrientation(1);
    DrawWatermark(*Document.CurrentPage(), Settings, Colors);
    Document.EndDoc();
    EXPECT_TRUE(test::QpdfAccepts(Pdf));
    auto Pages = test::PageContents(Pdf);
    fs::remove(Pdf);
    return Pages.empty() ? std::vector<std::string>{} : Pages[0];
}

WatermarkSettings Text(const std::string& Value, int Offset = 0, int Angle = 0) {
    WatermarkSettings S;
    S.WatermarkText = Value;
    S.Font.Name = "Helvetica"; // a standard font (F1 in bold) with a fixed ascent of 728
    S.Font.Size = 10;
    S.WatermarkOffset = Offset;
    S.WatermarkAngle = Angle;
    return S;
}

std::string Joined(const std::vector<std::string>& Lines) {
    std::string All;
    for (const auto& L : Lines) All += L + "\n";
    return All;
}

TEST(WatermarkTest, BlankTextDrawsNothingAtAll) {
    FixedColors Colors;
    for (const std::string Blank : {"", "   ", " \t\r\n\x01 "}) {
        const auto Lines = Stamp(Text(Blank), true, Colors);
        // Only the page's own save and restore: no font, mode or colour operators.
        EXPECT_EQ(Lines, (std::vector<std::string>{"q", "Q"})) << Joined(Lines);
    }
    EXPECT_EQ(Colors.Next, 10); // no colour drawn either
}

TEST(WatermarkTest, BoldFilledAndOutlinedAtTheCentreOfLandscapeA4) {
    FixedColors Colors;
    WatermarkSettings S = Text("  A  ");
    S.Font.Color = 0x0000FF; // pure red: the red byte is the low one
    const auto Lines = Stamp(S, true, Colors);
    // Origin (421, 297.5) from the top-left; the baseline lies the bold face's
    // ascent (7.28 at 10 points) lower: 595 - 297.5 - 7.28 = 290.22.
    const std::vector<std::string> Expected = {
        "q",          "BT", "2 Tr", "0.9961 0 0 rg", "0.0391 0.043 0.0469 RG", "10 0 0 10 421 290.22 Tm", "/F1 1 Tf",
        "(  A  ) Tj", "ET", "Q"};
    EXPECT_EQ(Lines, Expected) << Joined(Lines);
}

// Offsets on portrait A4 (595 x 842): X = 297.5 - offset, Y = 421 - |offset|.
TEST(WatermarkTest, OffsetMovesLeftOrRightAndAlwaysUp) {
    struct Case {
        int Offset, Angle;
        std::string Tm;
    };
    const Case Cases[] = {
        {50, 0, "10 0 0 10 247.5 463.72 Tm"},  // aboveleft 50: (247.5, 371)
        {-50, 0, "10 0 0 10 347.5 463.72 Tm"}, // right upper 50: (347.5, 371)
        {0, 0, "10 0 0 10 297.5 413.72 Tm"},   // centered: (297.5, 421)
        {0, 90, "0 10 -10 0 304.78 421 Tm"},   // turned counter-clockwise about the origin
    };
    for (const Case& C : Cases) {
        FixedColors Colors;
        const auto Lines = Stamp(Text("W", C.Offset, C.Angle), false, Colors);
        EXPECT_EQ(test::LinesEndingWith(Lines, " Tm"), std::vector<std::string>{C.Tm})
            << "offset " << C.Offset << " angle " << C.Angle << "\n"
            << Joined(Lines);
    }
}

TEST(WatermarkTest, TextTheWindowsCodePageHoldsIsDrawnAsItsBytes) {
    FixedColors Colors;
    // é and € exist in Windows-1252; a stray byte is no character and reads as '?'.
    const auto Lines = Stamp(Text("Caf\xC3\xA9 \xE2\x82\xAC \xFF"), true, Colors);
    EXPECT_EQ(test::LinesEndingWith(Lines, " Tj"), std::vector<std::string>{"(Caf\xE9 \x80 ?) Tj"}) << Joined(Lines);
}

TEST(WatermarkTest, OtherTextIsDrawnAsGlyphsOfTheFacesThatHaveThem) {
    FixedColors Colors;
    // A Chinese character among Latin ones: two composite fonts, no single-byte text.
    const auto Lines = Stamp(Text("Caf\xC3\xA9 \xE4\xB8\xAD!"), true, Colors);
    const auto Fonts = test::LinesEndingWith(Lines, " Tf");
    EXPECT_EQ(Fonts, (std::vector<std::string>{"/U1 1 Tf", "/U2 1 Tf", "/U1 1 Tf"})) << Joined(Lines);
    for (const auto& Show : test::LinesEndingWith(Lines, " Tj")) EXPECT_EQ(Show.front(), '<') << Show;
}

TEST(WatermarkTest, CharactersNoFaceHasAreToldOnceInOneLine) {
    // U+E000 is a private-use character no installed face draws.
    EXPECT_EQ(MissingCharactersNotice(U"\uE000"),
              "No installed font has the watermark's character \"\xEE\x80\x80\" (U+E000); the watermark is drawn "
              "without it.");
    EXPECT_EQ(MissingCharactersNotice(U"\x01\U0010FFFD"),
              "No installed font has the watermark's characters (U+0001), \"\xF4\x8F\xBF\xBD\" (U+10FFFD); the "
              "watermark is drawn without them.");
}

} // namespace
} // namespace vellora
