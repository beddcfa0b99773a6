// SPDX-License-Identifier: GPL-3.0-or-later
// The searchable text layer end to end: the built command line on real documents
// laid out by the real office, read back by real readers. The words come back in
// reading order, each over the very word the page's picture shows, and they never
// change what the page looks like.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureConversion.h"
#include "support/ConverterRun.h"
#include "support/GrayRendering.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// A word as pdftotext -bbox reports it: points from the page's top-left corner.
struct Box {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// The words of every page, page by page.
std::vector<std::vector<Box>> WordsByPage(const TempDir& Dir, const std::string& Pdf) {
    const std::string Html = Dir.File("words.html");
    EXPECT_EQ(RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8", Pdf, Html}), 0);
    const std::string Text = ReadFile(Html);
    std::vector<std::vector<Box>> Pages;
    static const std::regex Word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::size_t At = 0;
    while ((At = Text.find("<page ", At)) != std::string::npos) {
        const std::size_t End = std::min(Text.find("</page>", At), Text.size());
        const std::string Page = Text.substr(At, End - At);
        Pages.emplace_back();
        for (auto It = std::sregex_iterator(Page.begin(), Page.end(), Word); It != std::sregex_iterator(); ++It)
            Pages.back().push_back(
                {(*It)[5], std::stod((*It)[1]), std::stod((*It)[2]), std::stod((*It)[3]), std::stod((*It)[4])});
        At = End;
    }
    return Pages;
}

// The plain text of the document with every run of white space made one space.
std::string PlainText(const TempDir& Dir, const std::string& Pdf) {
    const std::string Out = Dir.File("plain.txt");
    EXPECT_EQ(RunProgram({"pdftotext", "-enc", "UTF-8", Pdf, Out}), 0);
    return FlatText(ReadFile(Out));
}

constexpr int Resolution = 144;
constexpr double PixelsPerPoint = Resolution / 72.0;

// The word's box must lie over its ink in the picture. Around the box (a margin of
// half its height on every side, where the test documents keep every other word
// away) the ink starts and ends with the box across, within a few points, and
// starts at its top; below, the box runs on by the face's descent and the office's
// line spacing, so the ink need only end inside it, below its middle. Side bearings
// and the room between the face's ascent and its tallest letter grow with the
// type, hence the share of the box's height on top of the fixed slack; a small
// slide picture (220 pixels across a whole slide) blurs its letters' tops by
// about a point more.
void ExpectOverItsInk(const Gray& Page, const Box& B) {
    SCOPED_TRACE(B.Text);
    const double Tall = B.YMax - B.YMin, Margin = Tall / 2;
    const int X0 = std::max(0, static_cast<int>((B.XMin - Margin) * PixelsPerPoint));
    const int Y0 = std::max(0, static_cast<int>((B.YMin - Margin) * PixelsPerPoint));
    const int X1 = std::min(Page.Width, static_cast<int>((B.XMax + Margin) * PixelsPerPoint));
    const int Y1 = std::min(Page.Height, static_cast<int>((B.YMax + Margin) * PixelsPerPoint));
    int Left = X1, Right = -1, Top = Y1, Bottom = -1;
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X)
            if (Page.Dark(X, Y)) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
            }
    ASSERT_GE(Right, 0) << "no ink under the word";
    const double Across = 2 + 0.1 * Tall, Down = std::max(3.0, 0.2 * Tall + 1);
    EXPECT_NEAR(Left / PixelsPerPoint, B.XMin, Across);
    EXPECT_NEAR((Right + 1) / PixelsPerPoint, B.XMax, Across);
    EXPECT_NEAR(Top / PixelsPerPoint, B.YMin, Down);
    const double InkBottom = (Bottom + 1) / PixelsPerPoint;
    EXPECT_LE(InkBottom, B.YMax + 1);
    EXPECT_GE(InkBottom, B.YMin + Tall / 2);
}

const Box* Find(const std::vector<Box>& Words, const std::string& Text) {
    const auto It = std::find_if(Words.begin(), Words.end(), [&](const Box& B) { return B.Text == Text; });
    return It == Words.end() ? nullptr : &*It;
}

class TextLayerTest : public FixtureConversion {
protected:
    // The layer changes nothing a reader shows: the pages render the same pixels
    // with it and without it.
    void ExpectLooksTheSame(const std::string& With, const std::string& Without, int Pages) {
        for (int Page = 1; Page <= Pages; ++Page) {
            SCOPED_TRACE("page " + std::to_string(Page));
            const Gray A = RenderPage(Dir_, With, Page, Resolution), B = RenderPage(Dir_, Without, Page, Resolution);
            EXPECT_EQ(A.Width, B.Width);
            EXPECT_TRUE(A.Pixels == B.Pixels);
        }
    }
};

TEST_F(TextLayerTest, WordPagesCarryTheirWordsInOrderOverThePictures) {
    const std::string Expected = "Quarterly Jumping The quick brown fox jumps over the lazy dog. Plywood Second page "
                                 "closes the report.";
    struct Case {
        const char* Method;
    };
    for (const Case C : {Case{"clipboard"}, Case{"screen"}}) {
        SCOPED_TRACE(C.Method);
        const std::string On = Convert("word-text-layer.doc", "on.pdf", {"word", "--method", C.Method});
        const std::string Off =
            Convert("word-text-layer.doc", "off.pdf", {"word", "--method", C.Method, "--no-text-layer"});
        EXPECT_EQ(PlainText(Dir_, On), Expected);
        EXPECT_EQ(PlainText(Dir_, Off), "");
        const auto Pages = WordsByPage(Dir_, On);
        ASSERT_EQ(Pages.size(), 2u);
        // Words alone on their lines: at the left margin, against the right one, on
        // the next page.
        const std::pair<int, const char*> Checked[] = {{1, "Quarterly"}, {1, "Jumping"}, {2, "Plywood"}};
        for (const auto& [Page, Text] : Checked) {
            const Box* B = Find(Pages[static_cast<std::size_t>(Page - 1)], Text);
            ASSERT_NE(B, nullptr) << Text;
            ExpectOverItsInk(RenderPage(Dir_, On, Page, Resolution), *B);
        }
        ExpectLooksTheSame(On, Off, 2);
    }
}

// What stands outside the text area (a header, a footer with the page number, a
// text box in the left margin) is on the page by both methods: in its picture and
// in its words, each word over its ink. The body keeps its place: the text area
// starts at the 2-inch left margin.
TEST_F(TextLayerTest, WordPagesKeepWhatStandsOutsideTheTextArea) {
    for (const char* Fixture : {"word-margins.fodt", "word-margins.doc"}) {
        for (const char* Method : {"clipboard", "screen"}) {
            SCOPED_TRACE(std::string(Fixture) + " by " + Method);
            const std::string Pdf = Convert(Fixture, std::string(Method) + ".pdf", {"word", "--method", Method});
            const auto Pages = WordsByPage(Dir_, Pdf);
            ASSERT_EQ(Pages.size(), 1u);
            const Gray Picture = RenderPage(Dir_, Pdf, 1, Resolution);
            for (const char* Text : {"Headermark", "Footmark", "1", "Sidenote", "Bodytext"}) {
                const Box* B = Find(Pages[0], Text);
                ASSERT_NE(B, nullptr) << Text;
                ExpectOverItsInk(Picture, *B);
            }
            const Box* Body = Find(Pages[0], "Bodytext");
            const Box* Note = Find(Pages[0], "Sidenote");
            if (std::string(Method) == "clipboard") {
                EXPECT_NEAR(Body->XMin, 144, 1.5);
            }
            EXPECT_LT(Note->XMax, Body->XMin);
            EXPECT_LT(Find(Pages[0], "Headermark")->YMax, Body->YMin);
            EXPECT_GT(Find(Pages[0], "Footmark")->YMin, Body->YMax);
        }
    }
}

TEST_F(TextLayerTest, ChineseWordDocumentIsSearchable) {
    const std::string On = Convert("word-chinese.doc", "zh.pdf", {"word"});
    EXPECT_EQ(PlainText(Dir_, On), "季度报告 机密文件 这是一个可以搜索的文档。");
    const auto Pages = WordsByPage(Dir_, On);
    ASSERT_EQ(Pages.size(), 1u);
    const Gray Page = RenderPage(Dir_, On, 1, Resolution);
    for (const char* Text : {"季度报告", "机密文件"}) {
        const Box* B = Find(Pages[0], Text);
        ASSERT_NE(B, nullptr) << Text;
        ExpectOverItsInk(Page, *B);
    }
}

TEST_F(TextLayerTest, SlidesCarryTheirWordsInTheirCells) {
    for (const int N : {1, 4, 9}) {
        SCOPED_TRACE(std::to_string(N) + " slides a page");
        // The hidden fifth slide too, so that every slide's words must find its cell.
        const std::string On = Convert("slides-text-layer.ppt", "on.pdf",
                                       {"ppt", "--slides-per-page", std::to_string(N), "--hidden-slides"});
        const auto Pages = WordsByPage(Dir_, On);
        ASSERT_EQ(Pages.size(), static_cast<std::size_t>((9 + N - 1) / N));
        for (int Slide = 1; Slide <= 9; ++Slide) {
            const std::size_t Page = static_cast<std::size_t>((Slide - 1) / N);
            const Gray Picture = RenderPage(Dir_, On, static_cast<int>(Page) + 1, Resolution);
            std::vector<std::string> Words = {"North" + std::to_string(Slide), "South" + std::to_string(Slide)};
            if (Slide == 1) Words.push_back("季度报告");
            for (const std::string& Text : Words) {
                const Box* B = Find(Pages[Page], Text);
                ASSERT_NE(B, nullptr) << Text;
                ExpectOverItsInk(Picture, *B);
            }
        }
        if (N == 9) {
            const std::string Off = Convert("slides-text-layer.ppt", "off.pdf",
                                            {"ppt", "--slides-per-page", "9", "--no-text-layer", "--hidden-slides"});
            EXPECT_EQ(PlainText(Dir_, Off), "");
            ExpectLooksTheSame(On, Off, 1);
        }
    }
    // Left out by default, the hidden slide takes its words with it: the slides
    // after it move up a cell, each with its own words.
    const std::string Shown = Convert("slides-text-layer.ppt", "shown.pdf", {"ppt", "--slides-per-page", "9"});
    const auto Pages = WordsByPage(Dir_, Shown);
    ASSERT_EQ(Pages.size(), 1u);
    const Gray Picture = RenderPage(Dir_, Shown, 1, Resolution);
    for (int Slide = 1; Slide <= 9; ++Slide) {
        for (const std::string& Text : {"North" + std::to_string(Slide), "South" + std::to_string(Slide)}) {
            const Box* B = Find(Pages[0], Text);
            if (Slide == 5) {
                EXPECT_EQ(B, nullptr) << Text;
                continue;
            }
            ASSERT_NE(B, nullptr) << Text;
            ExpectOverItsInk(Picture, *B);
        }
    }
}

// A title set tight enough that an extractor going by distance alone read
// "FourthTopic" at four slides to a page: every mode keeps every pair apart.
TEST_F(TextLayerTest, EveryExtractionModeKeepsTheWordsApart) {
    const std::string Pdf = Convert("slides-links.fodp", "apart.pdf", {"ppt", "--slides-per-page", "4"});
    for (const char* Mode : {"-raw", "-layout", "-nodiag"}) {
        SCOPED_TRACE(Mode);
        const std::string Out = Dir_.File("mode.txt");
        ASSERT_EQ(RunProgram({"pdftotext", Mode, "-enc", "UTF-8", Pdf, Out}), 0);
        const std::string Flat = FlatText(ReadFile(Out));
        for (const char* Pair : {"Second Topic", "Fourth Topic", "Fifth Topic", "Example Site", "Untitled words"})
            EXPECT_NE(Flat.find(Pair), std::string::npos) << Pair << " in " << Flat;
    }
}

// A character past the Basic Multilingual Plane that the office's export carries
// reaches the layer, although no face here has it.
TEST_F(TextLayerTest, CharactersBeyondTheInstalledFacesAreKept) {
    const std::string Pdf = Convert("word-characters.fodt", "characters.pdf", {"word"});
    EXPECT_NE(PlainText(Dir_, Pdf).find("Scold \xF0\xA0\xAE\x9F word"), std::string::npos) << PlainText(Dir_, Pdf);
}

} // namespace
} // namespace vellora::test
