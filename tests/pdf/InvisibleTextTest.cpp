// SPDX-License-Identifier: GPL-3.0-or-later
// The searchable text layer: invisible words over given boxes, read back by a real
// text extractor with their boxes, and never seen when the page is rendered.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "TextTestSupport.h"

namespace vellora {
namespace {

using namespace vellora::testing;

struct TempFolder {
    std::filesystem::path Path;
    TempFolder() {
        std::string Template = (std::filesystem::temp_directory_path() / "vellora-invisible-XXXXXX").string();
        Path = mkdtemp(Template.data());
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
};

// A box in points from the page's top-left corner, as the extractor reports them.
struct Box {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

std::vector<Box> ExtractedWords(const std::string& Pdf) {
    std::string Html;
    EXPECT_EQ(RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8", Pdf, "-"}, Html), 0);
    std::vector<Box> Words;
    const std::regex Word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto It = std::sregex_iterator(Html.begin(), Html.end(), Word); It != std::sregex_iterator(); ++It)
        Words.push_back({(*It)[5], std::stod((*It)[1]), std::stod((*It)[2]), std::stod((*It)[3]), std::stod((*It)[4])});
    return Words;
}

void ExpectNear(const Box& Found, const Box& Wanted) {
    constexpr double Slack = 2; // points
    EXPECT_EQ(Found.Text, Wanted.Text);
    EXPECT_NEAR(Found.XMin, Wanted.XMin, Slack) << Wanted.Text;
    EXPECT_NEAR(Found.YMin, Wanted.YMin, Slack) << Wanted.Text;
    EXPECT_NEAR(Found.XMax, Wanted.XMax, Slack) << Wanted.Text;
    EXPECT_NEAR(Found.YMax, Wanted.YMax, Slack) << Wanted.Text;
}

// Dark pixels anywhere on a page rendered by pdftoppm.
int InkOnPage(const TempFolder& Dir, const std::string& Pdf) {
    std::string Ignored;
    const std::string Stem = (Dir.Path / "render").string();
    if (RunProgram({"pdftoppm", "-r", "36", "-gray", "-singlefile", Pdf, Stem}, Ignored) != 0) return -1;
    std::ifstream In(Stem + ".pgm", std::ios::binary);
    std::string Magic;
    int Width = 0, Height = 0, Max = 0;
    In >> Magic >> Width >> Height >> Max;
    In.get();
    const std::string Pixels{std::istreambuf_iterator<char>(In), {}};
    if (Magic != "P5" || Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)) return -1;
    int Ink = 0;
    for (char P : Pixels) Ink += static_cast<unsigned char>(P) < 250;
    return Ink;
}

struct Word {
    std::string Text;
    long double X, Y, Width, Height; // page units
};

const std::vector<Word> Words = {
    {"Quarterly", 72, 100, 120, 20},
    {"\xE6\x9C\xBA\xE5\xAF\x86", 220, 100, 60, 24},                                 // 机密
    {"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", 72, 160, 200, 14},                 // отчёт
    {"\xCE\xB1\xCE\xBD\xCE\xB1\xCF\x86\xCE\xBF\xCF\x81\xCE\xAC", 300, 300, 90, 12}, // αναφορά
};

// Writes Words invisibly on one page, the page prepared by Setup (size,
// orientation, a transform), and returns what Setup says each box becomes on the
// page in points from the top-left corner.
struct Case {
    const char* Name;
    int Resolution;
    std::uint8_t Orientation;
    // The transform in points, applied after the page-unit mapping: x' = A x + E, y' = D y + F.
    long double A = 1, D = 1, E = 0, F = 0;
};

TEST(InvisibleText, WordsComeBackOverTheirBoxesAndNeverShow) {
    const Case Cases[] = {
        {"portrait", 72, 0},
        {"landscape at 96 dpi", 96, 1},
        {"a slide cell scaled to half", 72, 1, 0.5L, 0.5L, 30, 20},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TempFolder Dir;
        const std::string Pdf = (Dir.Path / "layer.pdf").string();
        long double Scale = 1, HeightPt = 0;
        {
            TPDFDocument Doc(FixedClock);
            Doc.SetFileName(Pdf);
            Doc.SetShellOpener([](const std::string&) {});
            Doc.SetResolution(C.Resolution);
            Doc.BeginDoc();
            TPDFPage& Page = *Doc.CurrentPage();
            Page.SetOrientation(C.Orientation);
            Scale = Page.Scale();
            HeightPt = Page.Height() / Scale;
            Page.SetFont("DejaVu Sans", 0, 10);
            Page.SaveState();
            Page.ConcatMatrix(C.A, 0, 0, C.D, C.E, C.F);
            for (const Word& W : Words) Page.AddInvisibleText(W.Text, W.X, W.Y, W.Width, W.Height);
            Page.RestoreState();
            Doc.EndDoc();
        }
        std::string Out;
        EXPECT_EQ(RunProgram({"qpdf", "--check", Pdf}, Out), 0) << Out;
        const std::vector<Box> Found = ExtractedWords(Pdf);
        ASSERT_EQ(Found.size(), Words.size());
        // The extractor reads the layer in its natural order: top to bottom, left to right.
        const std::size_t Order[] = {0, 1, 2, 3};
        for (std::size_t I = 0; I < Words.size(); ++I) {
            const Word& W = Words[Order[I]];
            // Page units to points from the bottom-left, through the transform, then
            // back to the extractor's top-down points.
            auto X = [&](long double U) { return static_cast<double>(C.A * (U / Scale) + C.E); };
            auto Y = [&](long double U) {
                return static_cast<double>(HeightPt - (C.D * (HeightPt - U / Scale) + C.F));
            };
            ExpectNear(Found[I], {W.Text, X(W.X), Y(W.Y), X(W.X + W.Width), Y(W.Y + W.Height)});
        }
        EXPECT_EQ(InkOnPage(Dir, Pdf), 0);
    }
}

// Visible text drawn after the layer keeps its own state: the layer's render mode
// and scaling do not leak into it.
TEST(InvisibleText, LeavesTheTextStateAsItFoundIt) {
    MemoryDocument M;
    TPDFPage& Page = M.Page();
    Page.SetFont("DejaVu Sans", 0, 12);
    Page.AddInvisibleText("hidden", 10, 10, 100, 12);
    const std::string AfterLayer = M.Content();
    Page.TextOut(10, 40, 0, "shown");
    const std::string Content = M.Content();
    // The layer sits inside a saved state of its own, with mode 3 and its scaling.
    EXPECT_NE(AfterLayer.find("3 Tr"), std::string::npos) << AfterLayer;
    EXPECT_NE(AfterLayer.find(" Tz"), std::string::npos) << AfterLayer;
    const std::string Visible = Content.substr(AfterLayer.size());
    EXPECT_EQ(Visible.find(" Tr"), std::string::npos) << Visible;
    EXPECT_EQ(Visible.find(" Tz"), std::string::npos) << Visible;
    EXPECT_NE(Visible.find("/TT1 1 Tf"), std::string::npos) << Visible;
    EXPECT_NE(Visible.find("(shown) Tj"), std::string::npos) << Visible;
}

// Nothing to write gives nothing at all: blank words, empty or senseless boxes.
TEST(InvisibleText, NothingForBlankTextOrEmptyBoxes) {
    MemoryDocument M;
    TPDFPage& Page = M.Page();
    Page.SetFont("DejaVu Sans", 0, 12);
    const std::string Before = M.Content();
    Page.AddInvisibleText("", 10, 10, 100, 12);
    Page.AddInvisibleText(" \t ", 10, 10, 100, 12);
    Page.AddInvisibleText("word", 10, 10, 0, 12);
    Page.AddInvisibleText("word", 10, 10, 100, -1);
    Page.AddInvisibleText("word", 10, 10, NAN, 12);
    Page.AddInvisibleText("word", 10, 10, 100, INFINITY);
    EXPECT_EQ(M.Content(), Before);
}

// Two words a point apart, closer than an extractor takes for a space, as a tight
// layout sets them: with the space the text has after the first, every extraction
// mode keeps them apart; without it the extractor reads one word.
TEST(InvisibleText, ASpaceAfterAWordKeepsItApartInEveryExtractionMode) {
    const struct {
        long double GapAfter;
        const char* Expected;
    } Cases[] = {{1, "Chart Title"}, {-1, "ChartTitle"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Expected);
        TempFolder Dir;
        const std::string Pdf = (Dir.Path / "layer.pdf").string();
        {
            TPDFDocument Doc(FixedClock);
            Doc.SetFileName(Pdf);
            Doc.SetShellOpener([](const std::string&) {});
            Doc.BeginDoc();
            TPDFPage& Page = *Doc.CurrentPage();
            Page.SetFont("DejaVu Sans", 0, 10);
            Page.AddInvisibleText("Chart", 100, 100, 40, 14, C.GapAfter);
            Page.AddInvisibleText("Title", 141, 100, 30, 14);
            Doc.EndDoc();
        }
        for (const char* Mode : {"-raw", "-layout", "-nodiag"}) {
            SCOPED_TRACE(Mode);
            std::string Read;
            ASSERT_EQ(RunProgram({"pdftotext", Mode, "-enc", "UTF-8", Pdf, "-"}, Read), 0);
            while (!Read.empty() && (Read.back() == '\n' || Read.back() == '\f' || Read.back() == ' ')) Read.pop_back();
            const std::size_t Start = Read.find_first_not_of(' ');
            EXPECT_EQ(Read.substr(Start == std::string::npos ? 0 : Start), C.Expected);
        }
    }
}

// Characters no installed face has (one past the Basic Multilingual Plane, the
// private-use codes of a Symbol face) still come back from the layer, in every
// extraction mode, beside ordinary words, and nothing shows.
TEST(InvisibleText, CharactersNoFaceHasStillComeBack) {
    TempFolder Dir;
    const std::string Pdf = (Dir.Path / "layer.pdf").string();
    {
        TPDFDocument Doc(FixedClock);
        Doc.SetFileName(Pdf);
        Doc.SetShellOpener([](const std::string&) {});
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        Page.SetFont("DejaVu Sans", 0, 10);
        Page.AddInvisibleText("Scold", 100, 100, 40, 14, 10);
        Page.AddInvisibleText("\xF0\xA0\xAE\x9F", 150, 100, 14, 14, 10);
        Page.AddInvisibleText("x\xEF\x83\xA5y", 174, 100, 30, 14);
        Doc.EndDoc();
    }
    std::string Out;
    EXPECT_EQ(RunProgram({"qpdf", "--check", Pdf}, Out), 0) << Out;
    for (const char* Mode : {"-raw", "-layout", "-nodiag"}) {
        SCOPED_TRACE(Mode);
        std::string Read;
        ASSERT_EQ(RunProgram({"pdftotext", Mode, "-enc", "UTF-8", Pdf, "-"}, Read), 0);
        while (!Read.empty() && (Read.back() == '\n' || Read.back() == '\f' || Read.back() == ' ')) Read.pop_back();
        const std::size_t Start = Read.find_first_not_of(' ');
        EXPECT_EQ(Read.substr(Start == std::string::npos ? 0 : Start), "Scold \xF0\xA0\xAE\x9F x\xEF\x83\xA5y");
    }
    EXPECT_EQ(InkOnPage(Dir, Pdf), 0);
}

// A document lays out each word once per face and style: the same word asked for
// in another style is drawn in that style's face, and a document begun anew on the
// same writer lays it out in its own fonts.
TEST(InvisibleText, TheSameWordInAnotherStyleOrDocumentTakesItsOwnFont) {
    TempFolder Dir;
    TPDFDocument Doc(FixedClock);
    Doc.SetShellOpener([](const std::string&) {});
    for (const char* Name : {"first.pdf", "second.pdf"}) {
        SCOPED_TRACE(Name);
        const std::string Pdf = (Dir.Path / Name).string();
        Doc.SetFileName(Pdf);
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        Page.SetFont("DejaVu Sans", 0, 10);
        Page.AddInvisibleText("\xC3\x89t\xC3\xA9", 100, 100, 40, 14, 10);
        Page.SetFont("DejaVu Sans", 1, 10);
        Page.AddInvisibleText("\xC3\x89t\xC3\xA9", 150, 100, 40, 14, 10);
        Page.SetFont("DejaVu Sans", 0, 10);
        Page.AddInvisibleText("\xC3\x89t\xC3\xA9", 200, 100, 40, 14);
        Doc.EndDoc();
        std::string Out;
        EXPECT_EQ(RunProgram({"qpdf", "--check", Pdf}, Out), 0) << Out;
        std::string Fonts;
        ASSERT_EQ(RunProgram({"pdffonts", Pdf}, Fonts), 0);
        EXPECT_NE(Fonts.find("DejaVu Sans "), std::string::npos) << Fonts;
        EXPECT_NE(Fonts.find("DejaVu Sans Bold"), std::string::npos) << Fonts;
        std::string Read;
        ASSERT_EQ(RunProgram({"pdftotext", "-raw", "-enc", "UTF-8", Pdf, "-"}, Read), 0);
        EXPECT_EQ(Read.substr(0, Read.find_first_of("\n\f")), "\xC3\x89t\xC3\xA9 \xC3\x89t\xC3\xA9 \xC3\x89t\xC3\xA9");
    }
}

} // namespace
} // namespace vellora
