// SPDX-License-Identifier: GPL-3.0-or-later
// Vector pages end to end: the built command line with --pages vector on documents
// the real office lays out, read back by real readers. The pages are the office's
// own (fonts embedded, its pictures only, real words), drawn at their size or into
// their grid cells, and the watermark lies on top.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// A colour rendering of one page by poppler.
struct Rgb {
    int Width = 0, Height = 0;
    std::string Pixels;
    const unsigned char* At(int X, int Y) const {
        return reinterpret_cast<const unsigned char*>(Pixels.data()) + (static_cast<std::size_t>(Y) * Width + X) * 3;
    }
    bool White(int X, int Y) const {
        const unsigned char* P = At(X, Y);
        return P[0] > 240 && P[1] > 240 && P[2] > 240;
    }
    bool Dark(int X, int Y) const {
        const unsigned char* P = At(X, Y);
        return P[0] < 64 && P[1] < 64 && P[2] < 64;
    }
};

Rgb RenderRgb(const TempDir& Dir, const std::string& Pdf, int Page, int Resolution, bool Gray = false) {
    const std::string Prefix = Dir.File("rgb");
    std::vector<std::string> Args{"pdftoppm",           "-r", std::to_string(Resolution), "-f",
                                  std::to_string(Page), "-l", std::to_string(Page),       "-singlefile"};
    if (Gray) Args.push_back("-gray");
    Args.insert(Args.end(), {Pdf, Prefix});
    EXPECT_EQ(RunProgram(Args), 0);
    const std::string Bytes = ReadFile(Prefix + (Gray ? ".pgm" : ".ppm"));
    static const std::regex Header("^P[56]\\s+(\\d+)\\s+(\\d+)\\s+255\\s");
    std::smatch M;
    Rgb Image;
    if (!std::regex_search(Bytes, M, Header)) return Image;
    Image.Width = std::stoi(M[1]);
    Image.Height = std::stoi(M[2]);
    Image.Pixels = Bytes.substr(static_cast<std::size_t>(M.length(0)));
    return Image;
}

std::string Output(const TempDir& Dir, const std::vector<std::string>& Args) {
    const std::string File = Dir.File("output.txt");
    EXPECT_EQ(RunProgram(Args, File), 0) << Args[0];
    return ReadFile(File);
}

// Width and height in points of each page, as pdfinfo reports them.
std::vector<std::pair<double, double>> PageSizes(const TempDir& Dir, const std::string& Pdf) {
    const std::string Info = Output(Dir, {"pdfinfo", "-f", "1", "-l", "999", Pdf});
    static const std::regex Size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    std::vector<std::pair<double, double>> Sizes;
    for (auto It = std::sregex_iterator(Info.begin(), Info.end(), Size); It != std::sregex_iterator(); ++It)
        Sizes.emplace_back(std::stod((*It)[1]), std::stod((*It)[2]));
    return Sizes;
}

class VectorPagesTest : public ::testing::Test {
protected:
    std::string Convert(const std::string& Fixture, const std::string& Name, std::vector<std::string> Args,
                        std::vector<std::string> Env = {}) {
        const std::string Source = Dir_.File(fs::path(Fixture).filename().string());
        if (!fs::exists(Source)) fs::copy_file(OfficeFixtures + Fixture, Source);
        const std::string Target = Dir_.File(Name);
        Args.insert(Args.begin() + 1, Source);
        Args.insert(Args.end(), {"--pages", "vector", "-o", Target, "--yes"});
        fs::create_directories(Dir_.File("tmp"));
        ConverterRun Run;
        Run.Args = Args;
        Run.Env = std::move(Env);
        Run.Env.push_back("TMPDIR=" + Dir_.File("tmp"));
        Run.Folder = Dir_.Path().string();
        const ConverterResult R = RunConverter(Run);
        EXPECT_EQ(R.Exit, 0) << R.Err;
        EXPECT_EQ(QpdfProblems(Dir_, Target), "");
        // MuPDF reads it without a complaint too.
        const std::string Said = Dir_.File("mutool.txt");
        EXPECT_EQ(RunProgram({"mutool", "clean", Target, Dir_.File("clean.pdf")}, Said), 0);
        EXPECT_EQ(ReadFile(Said), "");
        return Target;
    }

    // The office's own export of Fixture, as the converter reads it.
    std::string OfficeExport(const std::string& Fixture, const std::string& Name) {
        const std::string Root = Dir_.File("office");
        fs::create_directories(Root);
        auto Office = StartTestOffice(Root);
        auto Document = Office->OpenTextDocument(OfficeFixtures + Fixture);
        const std::string Copy = Dir_.File(Name);
        fs::copy_file(Document->PdfExport(std::nullopt), Copy);
        Document->Close();
        Office->Shutdown();
        return Copy;
    }

    TempDir Dir_;
};

TEST_F(VectorPagesTest, WordPagesAreTheOfficesOwnWithFontsPicturesAndWords) {
    const std::string Pdf = Convert("word-picture.doc", "picture.pdf", {"word"});
    // Every font of the document is embedded (no watermark asked, so none of ours).
    const std::string Fonts = Output(Dir_, {"pdffonts", Pdf});
    std::vector<std::string> Lines;
    for (std::size_t At = 0, End; At < Fonts.size(); At = End + 1) {
        End = std::min(Fonts.find('\n', At), Fonts.size());
        Lines.push_back(Fonts.substr(At, End - At));
    }
    ASSERT_GE(Lines.size(), 4u) << Fonts; // heading, rule, two faces at least
    for (std::size_t I = 2; I < Lines.size(); ++I) {
        if (Lines[I].empty()) continue;
        EXPECT_NE(Lines[I].find(" yes "), std::string::npos) << "not embedded: " << Lines[I];
    }
    EXPECT_NE(Fonts.find("DejaVuSans-Bold"), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find("LiberationSerif"), std::string::npos) << Fonts;
    // The one picture is the document's own photograph, nothing pictures the page.
    const std::string Images = Output(Dir_, {"pdfimages", "-list", Pdf});
    static const std::regex Row(R"(\n\s+1\s+\d+\s+image\s+(\d+)\s+(\d+)\s)");
    std::vector<std::pair<int, int>> Found;
    for (auto It = std::sregex_iterator(Images.begin(), Images.end(), Row); It != std::sregex_iterator(); ++It)
        Found.emplace_back(std::stoi((*It)[1]), std::stoi((*It)[2]));
    EXPECT_EQ(Found, (std::vector<std::pair<int, int>>{{64, 48}})) << Images;
    EXPECT_EQ(FlatText(Output(Dir_, {"pdftotext", "-enc", "UTF-8", Pdf, "-"})),
              "Harbour survey Pelicans nest beside the lighthouse every spring. Tides were measured at dawn. "
              "Charts at the harbour office.");
}

TEST_F(VectorPagesTest, QualityIsThatOfThePhotographs) {
    // The size pdfimages gives the one picture, in bytes.
    const auto PictureBytes = [&](const std::string& Pdf) {
        const std::string Images = Output(Dir_, {"pdfimages", "-list", Pdf});
        static const std::regex Size(R"(\s(\d+(?:\.\d+)?)([BKM])\s+[0-9.]+%)");
        std::smatch M;
        EXPECT_TRUE(std::regex_search(Images, M, Size)) << Images;
        const double Scale = M[2] == "K" ? 1024 : M[2] == "M" ? 1024 * 1024 : 1;
        return M.empty() ? 0.0 : std::stod(M[1]) * Scale;
    };
    const double Default = PictureBytes(Convert("word-picture.doc", "default.pdf", {"word"}));
    const double Low = PictureBytes(Convert("word-picture.doc", "low.pdf", {"word", "--quality", "1"}));
    EXPECT_GT(Low, 0);
    EXPECT_LT(Low, Default);
}

TEST_F(VectorPagesTest, WordLinksAreClickableWhereTheirWordsAre) {
    const std::string Pdf = Convert("word-picture.doc", "link.pdf", {"word"});
    // Our annotations are written plain: the rectangle and the address.
    const std::string Bytes = ReadFile(Pdf);
    EXPECT_NE(Bytes.find("/URI (https://example.com/harbour)"), std::string::npos);
    static const std::regex Rect(R"(/Subtype /Link\r\n(?:.*\r\n)*?/Rect \[(-?\d+) (-?\d+) (-?\d+) (-?\d+)\])");
    std::smatch M;
    ASSERT_TRUE(std::regex_search(Bytes, M, Rect));
    const double Left = std::stod(M[1]), Bottom = std::stod(M[2]), Right = std::stod(M[3]), Top = std::stod(M[4]);
    // The words' boxes as pdftotext finds them, y down from the page's top.
    const std::string Html = Output(Dir_, {"pdftotext", "-bbox", Pdf, "-"});
    const double Height = PageSizes(Dir_, Pdf).at(0).second;
    static const std::regex Word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(harbour|office\.?)</word>)re");
    int Found = 0;
    for (auto It = std::sregex_iterator(Html.begin(), Html.end(), Word); It != std::sregex_iterator(); ++It) {
        if ((*It)[5] == "harbour" && std::stod((*It)[2]) < 100) continue; // the heading's "Harbour" differs in case
        ++Found;
        SCOPED_TRACE((*It)[5].str());
        const double XMid = (std::stod((*It)[1]) + std::stod((*It)[3])) / 2;
        const double YMid = Height - (std::stod((*It)[2]) + std::stod((*It)[4])) / 2;
        EXPECT_GE(XMid, Left);
        EXPECT_LE(XMid, Right);
        EXPECT_GE(YMid, Bottom);
        EXPECT_LE(YMid, Top);
    }
    EXPECT_EQ(Found, 2) << Html;
}

TEST_F(VectorPagesTest, WordPageRendersAsTheOfficesExportDoes) {
    const std::string Ours = Convert("word-picture.doc", "ours.pdf", {"word"});
    const std::string Theirs = OfficeExport("word-picture.doc", "theirs.pdf");
    const Rgb A = RenderRgb(Dir_, Ours, 1, 100, true), B = RenderRgb(Dir_, Theirs, 1, 100, true);
    ASSERT_GT(A.Width, 0);
    ASSERT_GT(B.Width, 0);
    // Our page sizes are whole points, so the sides may differ by a pixel; the
    // office's page keeps its top-left corner.
    EXPECT_LE(std::abs(A.Width - B.Width), 1);
    EXPECT_LE(std::abs(A.Height - B.Height), 1);
    const int W = std::min(A.Width, B.Width), H = std::min(A.Height, B.Height);
    double Squares = 0;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const double D = double(A.Pixels[std::size_t(Y) * A.Width + X] & 0xff) -
                             double(B.Pixels[std::size_t(Y) * B.Width + X] & 0xff);
            Squares += D * D;
        }
    const double Mse = Squares / (double(W) * H);
    const double Psnr = Mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / Mse);
    EXPECT_GE(Psnr, 40.0);
}

TEST_F(VectorPagesTest, WordPagesKeepTheirOwnSizes) {
    const std::string Ours = Convert("word-sections.doc", "sections.pdf", {"word"});
    const std::string Theirs = OfficeExport("word-sections.doc", "theirs.pdf");
    const auto Mine = PageSizes(Dir_, Ours), Office = PageSizes(Dir_, Theirs);
    ASSERT_EQ(Mine.size(), Office.size());
    bool Landscape = false;
    for (std::size_t I = 0; I < Mine.size(); ++I) {
        EXPECT_NEAR(Mine[I].first, Office[I].first, 0.5) << "page " << I + 1;
        EXPECT_NEAR(Mine[I].second, Office[I].second, 0.5) << "page " << I + 1;
        Landscape = Landscape || Mine[I].first > Mine[I].second;
    }
    EXPECT_TRUE(Landscape) << "the fixture's landscape section";
}

// The cells of a landscape A4 page, top-left corner and size in points, as the
// picture pages place their slides.
struct Cells {
    int N;
    double W, H;
    std::vector<double> X, Y;
};

const Cells Grids[] = {
    {1, 720, 540, {61}, {27.5}},
    {2, 280, 210, {281}, {58.33, 326.67}},
    {3, 220, 165, {155.5}, {25, 215, 405}},
    {4, 280, 210, {94, 468}, {58.33, 326.67}},
    {6, 220, 165, {134, 488}, {25, 215, 405}},
    {9, 220, 165, {45.5, 311, 576.5}, {25, 215, 405}},
};

TEST_F(VectorPagesTest, SlidesFillTheirCellsWithTheirProportionsAndTheWatermarkOnTop) {
    struct Deck {
        const char* Fixture;
        int Slides;
        double Aspect;
    };
    for (const Deck D : {Deck{"slides-wide.ppt", 9, 16.0 / 9.0}, Deck{"slides-classic.ppt", 9, 4.0 / 3.0}}) {
        for (const Cells& G : Grids) {
            SCOPED_TRACE(std::string(D.Fixture) + ", " + std::to_string(G.N) + " a page");
            // A small stamp at the page's centre, which lies between the cells or on a slide.
            const std::string Pdf = Convert(
                D.Fixture, "deck.pdf",
                {"ppt", "--slides-per-page", std::to_string(G.N), "--watermark", "STAMPED", "--watermark-size", "12"});
            const int Pages = (D.Slides + G.N - 1) / G.N;
            ASSERT_EQ(PageSizes(Dir_, Pdf).size(), static_cast<std::size_t>(Pages));
            const std::string Text = Output(Dir_, {"pdftotext", "-enc", "UTF-8", Pdf, "-"});
            EXPECT_EQ(static_cast<int>(std::count(Text.begin(), Text.end(), '\f')), Pages);
            for (std::size_t At = 0, Page = 0; Page < static_cast<std::size_t>(Pages); ++Page) {
                const std::size_t End = Text.find('\f', At);
                EXPECT_NE(Text.substr(At, End - At).find("STAMPED"), std::string::npos) << "page " << Page + 1;
                At = End + 1;
            }
            // The first page at one pixel a point: each cell's ink is one slide, as
            // large as the cell allows and centred in it.
            const Rgb Page = RenderRgb(Dir_, Pdf, 1, 72);
            const int Filled = std::min(G.N, D.Slides);
            const double FitW = std::min(G.W, G.H * D.Aspect), FitH = FitW / D.Aspect;
            for (int Slot = 0; Slot < Filled; ++Slot) {
                SCOPED_TRACE("cell " + std::to_string(Slot + 1));
                const int Columns = static_cast<int>(G.X.size());
                const double CX = G.X[std::size_t(Slot % Columns)], CY = G.Y[std::size_t(Slot / Columns)];
                int Left = Page.Width, Right = -1, Top = Page.Height, Bottom = -1;
                for (int Y = std::max(0, int(CY) - 3); Y < std::min(Page.Height, int(CY + G.H) + 3); ++Y)
                    for (int X = std::max(0, int(CX) - 3); X < std::min(Page.Width, int(CX + G.W) + 3); ++X)
                        if (!Page.White(X, Y)) {
                            Left = std::min(Left, X);
                            Right = std::max(Right, X + 1);
                            Top = std::min(Top, Y);
                            Bottom = std::max(Bottom, Y + 1);
                        }
                ASSERT_GE(Right, 0) << "an empty cell";
                EXPECT_NEAR(Left, CX + (G.W - FitW) / 2, 1.5);
                EXPECT_NEAR(Right, CX + (G.W + FitW) / 2, 1.5);
                EXPECT_NEAR(Top, CY + (G.H - FitH) / 2, 1.5);
                EXPECT_NEAR(Bottom, CY + (G.H + FitH) / 2, 1.5);
            }
        }
        // A large black stamp starts at the page's centre, over the slide's filled
        // shapes: its letters show there, so it lies on top.
        const std::string Stamped = Convert(D.Fixture, "stamped.pdf",
                                            {"ppt", "--watermark", "STAMPED", "--watermark-size", "40",
                                             "--watermark-color", "#000000", "--watermark-bold"});
        const Rgb Page = RenderRgb(Dir_, Stamped, 1, 72);
        int Black = 0;
        for (int Y = 297; Y < 330; ++Y)
            for (int X = 421; X < 600; ++X) Black += Page.Dark(X, Y);
        EXPECT_GT(Black, 500);
    }
}

TEST_F(VectorPagesTest, SameDocumentSameBytes) {
    const std::vector<std::string> Pinned{"SOURCE_DATE_EPOCH=1700000000"};
    // With pictures, and with links and bookmarks (slides in a grid).
    const std::pair<const char*, std::vector<std::string>> Cases[] = {
        {"word-picture.doc", {"word", "--watermark", "DRAFT"}},
        {"word-links.fodt", {"word", "--watermark", "DRAFT"}},
        {"slides-wide.ppt", {"ppt", "--watermark", "DRAFT"}},
        {"slides-links.fodp", {"ppt", "--slides-per-page", "4"}},
    };
    for (const auto& [Fixture, Args] : Cases) {
        SCOPED_TRACE(Fixture);
        // The file's name goes into its identifier, so both runs write the same name.
        const std::string First = ReadFile(Convert(Fixture, "same.pdf", Args, Pinned));
        const std::string Second = ReadFile(Convert(Fixture, "same.pdf", Args, Pinned));
        EXPECT_FALSE(First.empty());
        EXPECT_TRUE(First == Second);
    }
}

} // namespace
} // namespace vellora::test
