// SPDX-License-Identifier: GPL-3.0-or-later
// Real readers on a real file: standard-font text, an embedded TrueType subset
// and a link, checked with qpdf, pdffonts, pdftotext and pdftoppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "TextTestSupport.h"

namespace vellora {
namespace {

using namespace vellora::testing;

std::string ReadAllBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

struct TempFolder {
    std::filesystem::path Path;
    TempFolder() {
        std::string Template = (std::filesystem::temp_directory_path() / "vellora-text-XXXXXX").string();
        Path = mkdtemp(Template.data());
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
};

// Grey levels of a binary PGM (P5) picture.
struct GreyPicture {
    int Width = 0, Height = 0;
    std::string Pixels;
    bool Load(const std::filesystem::path& File) {
        std::ifstream In(File, std::ios::binary);
        std::string Magic;
        int Max = 0;
        In >> Magic >> Width >> Height >> Max;
        In.get();
        Pixels.assign(std::istreambuf_iterator<char>(In), {});
        return Magic == "P5" && Max == 255 && Pixels.size() == std::size_t(Width) * Height;
    }
    // Dark pixels in the rectangle [X0, X1) x [Y0, Y1).
    int Ink(int X0, int Y0, int X1, int Y1) const {
        int Count = 0;
        for (int Y = Y0; Y < Y1 && Y < Height; ++Y)
            for (int X = X0; X < X1 && X < Width; ++X)
                Count += static_cast<unsigned char>(Pixels[std::size_t(Y) * Width + X]) < 128;
        return Count;
    }
};

TEST(TextEndToEnd, StandardAndEmbeddedTextOpenInRealReaders) {
    TempFolder Dir;
    const std::string Pdf = (Dir.Path / "text.pdf").string();
    {
        TPDFDocument Doc(FixedClock);
        Doc.SetFileName(Pdf);
        Doc.SetShellOpener([](const std::string&) {});
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        Page.SetFont("Helvetica", 0, 20);
        Page.TextOut(50, 50, 0, "Standard words");
        Page.SetFont("DejaVu Sans", 0, 20);
        Page.TextOut(50, 150, 0, "Embedded glyphs \xE9t\xE9");
        Page.TextOut(50, 250, 0, "visit http://example.com/");
        Doc.EndDoc();
    }

    std::string Out;
    EXPECT_EQ(RunProgram({"qpdf", "--check", Pdf}, Out), 0) << Out;

    Out.clear();
    ASSERT_EQ(RunProgram({"pdffonts", Pdf}, Out), 0);
    EXPECT_TRUE(std::regex_search(Out, std::regex("DejaVu Sans +TrueType +WinAnsi +yes"))) << Out;
    EXPECT_TRUE(std::regex_search(Out, std::regex("Helvetica +Type 1 +WinAnsi +no"))) << Out;

    Out.clear();
    ASSERT_EQ(RunProgram({"pdftotext", "-enc", "UTF-8", Pdf, "-"}, Out), 0);
    EXPECT_NE(Out.find("Standard words"), std::string::npos) << Out;
    EXPECT_NE(Out.find("Embedded glyphs \xC3\xA9t\xC3\xA9"), std::string::npos) << Out;
    EXPECT_NE(Out.find("http://example.com/"), std::string::npos) << Out;

    Out.clear();
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "72", "-gray", "-singlefile", Pdf, (Dir.Path / "page").string()}, Out), 0);
    GreyPicture Picture;
    ASSERT_TRUE(Picture.Load(Dir.Path / "page.pgm"));
    EXPECT_GT(Picture.Ink(50, 50, 250, 72), 100);   // standard font
    EXPECT_GT(Picture.Ink(50, 150, 250, 172), 100); // embedded subset
    EXPECT_EQ(Picture.Ink(50, 180, 250, 240), 0);   // nothing between the lines
}

// Every letter of Latin-1 that Windows-1252 holds, drawn in an embedded face, comes
// back from text extraction and shows: "ÿ" (byte 255) too, whose glyph once was
// written with no code reaching it.
TEST(TextEndToEnd, EveryLatinOneLetterShowsAndComesBack) {
    TempFolder Dir;
    const std::string Pdf = (Dir.Path / "letters.pdf").string();
    std::string Letters, Utf8;
    for (int B = 0xC0; B <= 0xFF; ++B) {
        if (B == 0xD7 || B == 0xF7) continue; // × and ÷ are no letters
        Letters += static_cast<char>(B);
        Utf8 += static_cast<char>(0xC0 | (B >> 6));
        Utf8 += static_cast<char>(0x80 | (B & 0x3F));
    }
    {
        TPDFDocument Doc(FixedClock);
        Doc.SetFileName(Pdf);
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        Page.SetFont("DejaVu Sans", 0, 12);
        Page.TextOut(20, 50, 0, Letters);
        Page.SetFont("DejaVu Sans", 0, 40);
        Page.TextOut(50, 150, 0, "\xFF");
        Doc.EndDoc();
    }
    std::string Out;
    ASSERT_EQ(RunProgram({"pdftotext", "-enc", "UTF-8", Pdf, "-"}, Out), 0);
    EXPECT_NE(Out.find(Utf8), std::string::npos) << Out;

    Out.clear();
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "72", "-gray", "-singlefile", Pdf, (Dir.Path / "page").string()}, Out), 0);
    GreyPicture Picture;
    ASSERT_TRUE(Picture.Load(Dir.Path / "page.pgm"));
    EXPECT_GT(Picture.Ink(45, 140, 100, 200), 50) << "the letter \"ÿ\" does not show";
}

// A family whose name holds bytes a PDF name may not hold as they are (delimiters,
// "%", non-ASCII letters) still gives a file every reader accepts.
TEST(TextEndToEnd, OddFamilyNamesAreEscapedInNames) {
    TempFolder Dir;
    const std::string Pdf = (Dir.Path / "odd.pdf").string();
    const std::string Family = "Odd (Face)/50% \xC3\x84#";
    ChosenCatalogue Catalogue;
    Catalogue.Add(Family, "DejaVu Sans", true, false);
    {
        TPDFDocument Doc(FixedClock);
        Doc.Fonts().SetCatalogue(Catalogue);
        Doc.SetFileName(Pdf);
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        Page.SetFont(Family, 1, 30);
        Page.TextOut(50, 100, 0, "Watermark");
        Doc.EndDoc();
    }
    const std::string Bytes = ReadAllBytes(Pdf);
    EXPECT_NE(Bytes.find("/BaseFont /Odd#20#28Face#29#2F50#25#20#C3#84#23#20Bold\r\n"), std::string::npos);
    EXPECT_NE(Bytes.find("/FontName /Odd#20#28Face#29#2F50#25#20#C3#84#23#20Bold\r\n"), std::string::npos);
    std::string Out;
    EXPECT_EQ(RunProgram({"qpdf", "--check", Pdf}, Out), 0) << Out;
    Out.clear();
    EXPECT_EQ(RunProgram({"pdffonts", Pdf}, Out), 0) << Out;
    EXPECT_NE(Out.find("Odd (Face)/50% \xC3\x84# Bold"), std::string::npos) << Out;
    Out.clear();
    EXPECT_EQ(RunProgram({"mutool", "draw", "-o", (Dir.Path / "odd.png").string(), Pdf}, Out), 0) << Out;
    Out.clear();
    ASSERT_EQ(RunProgram({"pdftotext", Pdf, "-"}, Out), 0);
    EXPECT_NE(Out.find("Watermark"), std::string::npos) << Out;
}

} // namespace
} // namespace vellora
