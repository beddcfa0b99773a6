// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/PdfPageRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vellora;

namespace {

// Writes a minimal PDF with one page per (width, height, content) entry.
struct FixturePage {
    int Width, Height;
    std::string Content;
    std::string Resources = "";
};

std::string MakePdf(const std::vector<FixturePage>& Pages) {
    std::vector<std::string> Objects;
    std::string Kids;
    const int FirstPage = 3;
    for (std::size_t I = 0; I < Pages.size(); ++I) Kids += std::to_string(FirstPage + 2 * I) + " 0 R ";
    Objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    Objects.push_back("<< /Type /Pages /Kids [" + Kids + "] /Count " + std::to_string(Pages.size()) + " >>");
    for (std::size_t I = 0; I < Pages.size(); ++I) {
        const auto& P = Pages[I];
        Objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(P.Width) + " " +
                          std::to_string(P.Height) + "] /Contents " + std::to_string(FirstPage + 2 * I + 1) + " 0 R" +
                          (P.Resources.empty() ? "" : " /Resources " + P.Resources) + " >>");
        Objects.push_back("<< /Length " + std::to_string(P.Content.size()) + " >>\nstream\n" + P.Content +
                          "\nendstream");
    }
    std::ostringstream Out;
    Out << "%PDF-1.3\n";
    std::vector<std::size_t> Offsets;
    for (std::size_t I = 0; I < Objects.size(); ++I) {
        Offsets.push_back(static_cast<std::size_t>(Out.tellp()));
        Out << I + 1 << " 0 obj\n" << Objects[I] << "\nendobj\n";
    }
    const auto Xref = Out.tellp();
    Out << "xref\n0 " << Objects.size() + 1 << "\n0000000000 65535 f \n";
    for (auto O : Offsets) {
        char Line[32];
        std::snprintf(Line, sizeof Line, "%010zu 00000 n \n", O);
        Out << Line;
    }
    Out << "trailer\n<< /Size " << Objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n" << Xref << "\n%%EOF\n";
    return Out.str();
}

class PdfPageRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-render-" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
        // Page 1: 200 x 100 points with a black 50-point square whose top-left
        // corner is at (50, 50) from the top-left. Page 2: a tall blank page.
        Pdf_ = Write("pages.pdf", MakePdf({{200, 100, "0 0 0 rg 50 0 50 50 re f"}, {100, 300, ""}}));
    }
    void TearDown() override { fs::remove_all(Dir_); }

    std::string Write(const std::string& Name, const std::string& Bytes) {
        const auto Path = (Dir_ / Name).string();
        std::ofstream(Path, std::ios::binary) << Bytes;
        return Path;
    }

    static bool IsBlack(const Picture& B, int X, int Y) {
        const auto* P = &B.Rgb[(static_cast<std::size_t>(Y) * B.Width + X) * 3];
        return P[0] < 40 && P[1] < 40 && P[2] < 40;
    }
    static bool IsWhite(const Picture& B, int X, int Y) {
        const auto* P = &B.Rgb[(static_cast<std::size_t>(Y) * B.Width + X) * 3];
        return P[0] > 215 && P[1] > 215 && P[2] > 215;
    }

    fs::path Dir_;
    std::string Pdf_;
};

// poppler sets up a colour profile that all its drawings share when the process draws
// its first page, and does not guard that: the first pages of several threads drawn
// at once could free it twice. Each round is a process of its own, whose readers
// are opened one after another and whose first pages are then drawn, and their
// words read, on eight threads at once.
TEST_F(PdfPageRendererTest, TheProcesssFirstPagesDrawOnManyThreadsAtOnce) {
    constexpr int Rounds = 30, Threads = 8;
    for (int Round = 0; Round < Rounds; ++Round) {
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            std::vector<std::unique_ptr<PdfPageRenderer>> Readers;
            for (int I = 0; I < Threads; ++I) Readers.push_back(std::make_unique<PdfPageRenderer>(Pdf_));
            std::atomic<int> Ready{0};
            std::vector<std::thread> Workers;
            for (int I = 0; I < Threads; ++I)
                Workers.emplace_back([&, I] {
                    ++Ready;
                    while (Ready < Threads) {}
                    const Picture P = Readers[static_cast<std::size_t>(I)]->Render(1, {0, 0, 200, 100}, 40, 20);
                    if (I % 2) Readers[static_cast<std::size_t>(I)]->Words(1);
                    if (P.Width != 40) ::_exit(2);
                });
            for (auto& W : Workers) W.join();
            ::_exit(0);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "round " << Round << ", status " << Status;
    }
}

TEST_F(PdfPageRendererTest, ReportsPagesAndTheirSizes) {
    PdfPageRenderer R(Pdf_);
    ASSERT_EQ(R.PageCount(), 2);
    EXPECT_DOUBLE_EQ(R.PageSize(1).Width, 200);
    EXPECT_DOUBLE_EQ(R.PageSize(1).Height, 100);
    EXPECT_DOUBLE_EQ(R.PageSize(2).Width, 100);
    EXPECT_DOUBLE_EQ(R.PageSize(2).Height, 300);
}

// Each axis is scaled on its own, so the bitmap has exactly the asked size and the
// drawing lands where the area maps it, whatever the aspect ratio.
TEST_F(PdfPageRendererTest, RendersAnAreaAtAnExactPixelSize) {
    PdfPageRenderer R(Pdf_);
    struct Probe {
        int X, Y;
        bool Black;
    };
    struct Case {
        PageArea Area;
        int W, H;
        std::vector<Probe> Probes;
    };
    const Case Cases[] = {
        {{0, 0, 200, 100}, 40, 10, {{15, 7, true}, {5, 5, false}}},          // squeezed flat
        {{0, 0, 200, 100}, 481, 744, {{180, 600, true}, {300, 600, false}}}, // stretched tall
        {{50, 50, 50, 50}, 7, 13, {{0, 0, true}, {6, 12, true}}},            // inside the square
        {{100, 0, 100, 100}, 33, 33, {{0, 32, false}, {16, 16, false}}},     // right half: blank
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.W) + " x " + std::to_string(C.H));
        const Picture B = R.Render(1, C.Area, C.W, C.H);
        ASSERT_EQ(B.Width, C.W);
        ASSERT_EQ(B.Height, C.H);
        ASSERT_EQ(B.Rgb.size(), static_cast<std::size_t>(C.W) * C.H * 3);
        for (const auto& P : C.Probes)
            EXPECT_TRUE(P.Black ? IsBlack(B, P.X, P.Y) : IsWhite(B, P.X, P.Y)) << P.X << "," << P.Y;
    }
    // An area reaching the page's far corner renders without clipping.
    const Picture Corner = R.Render(2, {33.3, 199.7, 66.7, 100.3}, 101, 299);
    EXPECT_EQ(Corner.Width, 101);
    EXPECT_EQ(Corner.Height, 299);
    EXPECT_TRUE(IsWhite(Corner, 100, 298));
}

// An area reaching past the page's edges: what lies beyond them is blank paper, and
// the page keeps its place in the picture.
TEST_F(PdfPageRendererTest, RendersWhatLiesPastThePageAsBlankPaper) {
    PdfPageRenderer R(Pdf_);
    // 400 x 200 points around the 200 x 100 page, one pixel per point: the page
    // spans columns 100..299 and rows 50..149, its square 150..199 and 100..149.
    const Picture B = R.Render(1, {-100, -50, 400, 200}, 400, 200);
    ASSERT_EQ(B.Width, 400);
    ASSERT_EQ(B.Height, 200);
    struct Probe {
        int X, Y;
        bool Black;
    };
    for (const Probe P : {Probe{175, 125, true}, Probe{151, 101, true}, Probe{198, 148, true}, Probe{120, 125, false},
                          Probe{50, 125, false}, Probe{350, 125, false}, Probe{175, 25, false}, Probe{175, 175, false},
                          Probe{0, 0, false}, Probe{399, 199, false}})
        EXPECT_TRUE(P.Black ? IsBlack(B, P.X, P.Y) : IsWhite(B, P.X, P.Y)) << P.X << "," << P.Y;
    // Scaled and only partly past an edge, the same.
    const Picture Half = R.Render(1, {25, 50, 100, 100}, 50, 50);
    EXPECT_TRUE(IsBlack(Half, 20, 10));
    EXPECT_TRUE(IsWhite(Half, 20, 40));
    EXPECT_TRUE(IsWhite(Half, 5, 10));
}

// Words come back in UTF-8 with their boxes, characters beyond the first 65,536
// (here through the text a span stands for) included.
TEST_F(PdfPageRendererTest, ReadsTheWordsOfAPageInUtf8) {
    const std::string Font = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                             "/Encoding /WinAnsiEncoding >> >> >>";
    const std::string Text = "BT /F1 12 Tf 20 60 Td (Caf\xE9 na\xEFve) Tj ET "
                             "/Span << /ActualText <FEFFD842DF9F> >> BDC BT /F1 12 Tf 20 30 Td (x) Tj ET EMC";
    PdfPageRenderer R(Write("words.pdf", MakePdf({{200, 100, Text, Font}})));
    const PageWords Words = R.Words(1);
    EXPECT_EQ(Words.PageWidth, 200);
    EXPECT_EQ(Words.PageHeight, 100);
    ASSERT_EQ(Words.Words.size(), 3u);
    const char* Expected[] = {"Caf\xC3\xA9", "na\xC3\xAFve", "\xF0\xA0\xAE\x9F"};
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Words.Words[I].Text, Expected[I]);
        EXPECT_GT(Words.Words[I].Width, 0);
        EXPECT_GT(Words.Words[I].Height, 0);
    }
    EXPECT_NEAR(Words.Words[0].X, 20, 1);
    EXPECT_TRUE(Words.Words[0].SpaceAfter);
}

TEST_F(PdfPageRendererTest, RefusesUnreadableFiles) {
    const std::string Truncated = MakePdf({{200, 100, ""}}).substr(0, 30);
    const std::string Paths[] = {
        (Dir_ / "missing.pdf").string(),
        Write("random.pdf", std::string("\x13\x9a\xff\x00garbage bytes that are no PDF", 33)),
        Write("truncated.pdf", Truncated),
        Write("empty.pdf", ""),
    };
    for (const auto& P : Paths) {
        SCOPED_TRACE(P);
        try {
            PdfPageRenderer R(P);
            FAIL() << "opened";
        } catch (const PdfRenderError& E) {
            EXPECT_NE(std::string(E.what()).find(P), std::string::npos) << E.what();
        }
    }
}

TEST_F(PdfPageRendererTest, RefusesPagesAreasAndSizesOutOfBounds) {
    PdfPageRenderer R(Pdf_);
    EXPECT_THROW(R.PageSize(0), PdfRenderError);
    EXPECT_THROW(R.PageSize(3), PdfRenderError);
    EXPECT_THROW(R.Render(3, {0, 0, 10, 10}, 10, 10), PdfRenderError);
    EXPECT_THROW(R.Render(-1, {0, 0, 10, 10}, 10, 10), PdfRenderError);
    const PageArea BadAreas[] = {
        // Missing the page altogether.
        {-20, 0, 10, 10},
        {0, -20, 10, 20},
        {200, 0, 60, 10},
        {0, 100, 10, 50},
        {0, 0, 0, 10},
        {0, 0, 10, -1},
        {0, 0, std::numeric_limits<double>::quiet_NaN(), 10},
        // Slivers: the page at the resolution they need is beyond any renderer.
        {0, 0, 1e-9, 10},
        {0, 0, 10, 1e-300},
        {0, 0, std::numeric_limits<double>::denorm_min(), 10},
    };
    for (const auto& A : BadAreas)
        EXPECT_THROW(R.Render(1, A, 10, 10), PdfRenderError) << A.X << " " << A.Y << " " << A.Width << " " << A.Height;
    const int BadSizes[][2] = {{0, 10}, {10, 0}, {-3, 10}, {PdfPageRenderer::MaxSide + 1, 10}};
    for (const auto& S : BadSizes) EXPECT_THROW(R.Render(1, {0, 0, 200, 100}, S[0], S[1]), PdfRenderError);
}

} // namespace
