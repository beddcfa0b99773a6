// SPDX-License-Identifier: GPL-3.0-or-later
// Watermarks in scripts Windows-1252 cannot hold, opened by real readers: the text
// comes back from extraction, the glyphs show, and every reader accepts the fonts.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"
#include "support/PdfTestSupport.h"
#include "support/Recorders.h"

namespace vellora {
namespace {

class FixedColors final : public IStrokeColorSource {
public:
    int NextComponent() override { return 40; }
};

// Runs a reader and gives back what it printed (standard output and errors).
std::string Output(const test::TempDir& Dir, const std::vector<std::string>& Args, int& Rc) {
    const std::string File = Dir.File("reader-output.txt");
    Rc = test::RunProgram(Args, File);
    return test::ReadFile(File);
}

// Dark pixels of a binary grey picture (P5) in [X0, X1) x [Y0, Y1).
int Ink(const std::string& Pgm, int X0, int Y0, int X1, int Y1) {
    if (Pgm.rfind("P5", 0) != 0) return -1;
    std::size_t At = 2;
    int Fields[3] = {};
    for (int& F : Fields) {
        At = Pgm.find_first_of("0123456789", At);
        if (At == std::string::npos) return -1;
        std::size_t Used = 0;
        F = std::stoi(Pgm.substr(At), &Used);
        At += Used;
    }
    const auto [Width, Height, Max] = Fields;
    const std::string Pixels = Pgm.substr(At + 1);
    if (Max != 255 || Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)) return -1;
    int Count = 0;
    for (int Y = Y0; Y < Y1 && Y < Height; ++Y)
        for (int X = X0; X < X1 && X < Width; ++X)
            Count += static_cast<unsigned char>(Pixels[static_cast<std::size_t>(Y * Width + X)]) < 128;
    return Count;
}

WatermarkSettings Settings(const std::string& Text, const std::string& Face) {
    WatermarkSettings S;
    S.WatermarkText = Text;
    S.Font.Name = Face;
    S.Font.Size = 24; // the longest text still ends on the page
    S.Font.Color = 0x000000;
    return S;
}

// One stamped portrait A4 page.
void WriteStamped(const std::string& Pdf, const WatermarkSettings& S) {
    TPDFDocument Document(test::FixedTime); // the same moment in every file
    test::Quiet(Document);
    Document.SetFileName(Pdf);
    Document.BeginDoc();
    FixedColors Colors;
    DrawWatermark(*Document.CurrentPage(), S, Colors);
    Document.EndDoc();
}

TEST(UnicodeWatermarkTest, EveryScriptShowsAndComesBackInEveryReader) {
    struct Case {
        const char* Language;
        std::string Text;
    };
    const Case Cases[] = {
        {"Chinese", "\xE6\x9C\xBA\xE5\xAF\x86\xE6\x96\x87\xE4\xBB\xB6"},              // 机密文件
        {"Japanese", "\xE7\xA4\xBE\xE5\xA4\x96\xE7\xA7\x98\xE3\x81\xA7\xE3\x81\x99"}, // 社外秘です
        {"Korean", "\xEB\x8C\x80\xEC\x99\xB8\xEB\xB9\x84"},                           // 대외비
        {"Greek", "\xCE\x95\xCE\xBC\xCF\x80\xCE\xB9\xCF\x83\xCF\x84\xCE\xB5\xCF\x85\xCF\x84\xCE\xB9\xCE\xBA\xCF\x8C"},
        {"Cyrillic", "\xD0\xA1\xD0\xB5\xD0\xBA\xD1\x80\xD0\xB5\xD1\x82\xD0\xBD\xD0\xBE"}, // Секретно
        {"Arabic", "\xD8\xB3\xD8\xB1\xD9\x8A"},                                           // سري
        {"Mixed", "Draft \xE6\x9C\xBA\xE5\xAF\x86 \xCE\xB1\xCE\xB2"},                     // Draft 机密 αβ
    };
    for (const std::string Face : {"Arial", "DejaVu Sans"}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(C.Language) + " in " + Face);
            test::TempDir Dir;
            const std::string Pdf = Dir.File("stamped.pdf");
            WriteStamped(Pdf, Settings(C.Text, Face));
            int Rc = 0;
            EXPECT_EQ(test::QpdfProblems(Dir, Pdf), "");
            const std::string Fonts = Output(Dir, {"pdffonts", Pdf}, Rc);
            EXPECT_EQ(Rc, 0) << Fonts;
            EXPECT_TRUE(std::regex_search(Fonts, std::regex("CID TrueType +Identity-H +yes +yes +yes"))) << Fonts;
            EXPECT_FALSE(std::regex_search(Fonts, std::regex("WinAnsi"))) << Fonts;
            const std::string Drawn = Output(Dir, {"mutool", "draw", "-o", Dir.File("page.png"), Pdf}, Rc);
            EXPECT_EQ(Rc, 0) << Drawn;
            EXPECT_EQ(Drawn.find("error"), std::string::npos) << Drawn;
            const std::string Text = Output(Dir, {"pdftotext", "-enc", "UTF-8", Pdf, "-"}, Rc);
            EXPECT_NE(Text.find(C.Text), std::string::npos) << Text;
            // The stamp sits on the page's centre (297.5, 421), its top-left corner there.
            Output(Dir, {"pdftoppm", "-r", "72", "-gray", "-singlefile", Pdf, Dir.File("page")}, Rc);
            const std::string Picture = test::ReadFile(Dir.File("page.pgm"));
            EXPECT_GT(Ink(Picture, 297, 421, 595, 450), 100);
            EXPECT_EQ(Ink(Picture, 0, 0, 595, 400), 0);
        }
    }
}

// The same text written twice gives the same bytes: the subset, its name, the
// widths and the map back to characters depend on nothing but the text (the
// documents' moment is fixed).
TEST(UnicodeWatermarkTest, SameTextSameBytes) {
    test::TempDir Dir;
    const auto S = Settings("\xE6\x9C\xBA\xE5\xAF\x86 \xD8\xB3\xD8\xB1\xD9\x8A", "Arial");
    WriteStamped(Dir.File("a.pdf"), S);
    WriteStamped(Dir.File("b.pdf"), S);
    // Up to the file identifier, which comes from the file's name.
    auto Body = [&](const std::string& Name) {
        const std::string Bytes = test::ReadFile(Dir.File(Name));
        return Bytes.substr(0, Bytes.find("/ID ["));
    };
    EXPECT_GT(Body("a.pdf").size(), 1000u);
    EXPECT_TRUE(Body("a.pdf") == Body("b.pdf"));
}

// A character no installed face has is left out, and the user hears of it once
// per document, however many pages are stamped; the rest of the text still shows.
TEST(UnicodeWatermarkTest, MissingCharactersAreToldOncePerDocument) {
    test::TempDir Dir;
    const std::string Pdf = Dir.File("missing.pdf");
    test::RecordingPrompt Prompt;
    ConversionContext Context;
    Context.Prompt = &Prompt;
    ConversionOptions Options;
    Options.WatermarkSource = [] {
        WatermarkControls Controls;
        Controls.Text = "\xE6\x9C\xBA\xEE\x80\x80\xE5\xAF\x86"; // 机, U+E000, 密
        return Controls;
    };
    {
        TPDFDocument Document;
        test::Quiet(Document);
        Document.SetFileName(Pdf);
        Document.BeginDoc();
        StampWatermark(*Document.CurrentPage(), Options, Context);
        Document.NewPage();
        StampWatermark(*Document.CurrentPage(), Options, Context);
        Document.EndDoc();
    }
    EXPECT_EQ(Prompt.Told, std::vector<std::string>{"No installed font has the watermark's character \"\xEE\x80\x80\" "
                                                    "(U+E000); the watermark is drawn without it."});
    int Rc = 0;
    const std::string Text = Output(Dir, {"pdftotext", "-enc", "UTF-8", Pdf, "-"}, Rc);
    EXPECT_NE(Text.find("\xE6\x9C\xBA\xE5\xAF\x86"), std::string::npos) << Text;
    EXPECT_EQ(Text.find('?'), std::string::npos) << Text;
    EXPECT_EQ(test::QpdfProblems(Dir, Pdf), "");
}

} // namespace
} // namespace vellora
