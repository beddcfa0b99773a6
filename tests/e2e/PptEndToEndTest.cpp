// SPDX-License-Identifier: GPL-3.0-or-later
// vellora-convert ppt against the real office, checked with real PDF readers.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/office/libreoffice/OfficePipes.h"
#include "support/ConverterRun.h"
#include "support/OfficeTestSupport.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Outcome {
    int Exit = -1;
    std::string Out, Err;
    std::chrono::milliseconds Took{};
};

// Runs Args with the extra environment entries; no shell involved.
Outcome RunProgram(std::vector<std::string> Args, const std::vector<std::string>& Env, const std::string& Scratch) {
    std::vector<std::string> Environment = ChildEnvironment(Env);
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Environment);
    const std::string OutFile = Scratch + "stdout", ErrFile = Scratch + "stderr";
    const auto Began = std::chrono::steady_clock::now();
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Out = ::open(OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(Out, 1);
        ::dup2(Err, 2);
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    Outcome R;
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    R.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Began);
    R.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    R.Out = ReadAll(OutFile);
    R.Err = ReadAll(ErrFile);
    return R;
}

// Red, green and blue of pixel (X, Y) of a binary PPM.
struct Rgb {
    int R, G, B;
};
Rgb PixelAt(const std::string& Ppm, int X, int Y) {
    std::istringstream In(Ppm);
    std::string Magic;
    int W = 0, H = 0, Max = 0;
    In >> Magic >> W >> H >> Max;
    In.get();
    const std::size_t Start = static_cast<std::size_t>(In.tellg());
    const std::size_t At = Start + (static_cast<std::size_t>(Y) * W + X) * 3;
    if (Magic != "P6" || X >= W || Y >= H || At + 2 >= Ppm.size()) return {-1, -1, -1};
    auto B = [&](std::size_t I) { return static_cast<unsigned char>(Ppm[I]); };
    return {B(At), B(At + 1), B(At + 2)};
}

bool Near(Rgb A, Rgb B) {
    return std::abs(A.R - B.R) < 48 && std::abs(A.G - B.G) < 48 && std::abs(A.B - B.B) < 48;
}

int PageCount(const std::string& PdfInfo) {
    const auto At = PdfInfo.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(PdfInfo.c_str() + At + 6);
}

class PptEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tmp_ = fs::temp_directory_path().string() + "/vellora-e2e-ppt-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(Tmp_);
        fs::create_directories(Tmp_ + "tmp");
        Env_ = {"TMPDIR=" + Tmp_ + "tmp"};
    }
    void TearDown() override { fs::remove_all(Tmp_); }

    Outcome Convert(const std::vector<std::string>& Args) {
        std::vector<std::string> All = {ConverterProgram, "ppt"};
        All.insert(All.end(), Args.begin(), Args.end());
        return RunProgram(All, Env_, Tmp_);
    }
    // Nothing of ours is left: no office process, no private folders, an empty
    // (or removed) working folder.
    void ExpectNothingLeft() {
        EXPECT_EQ(ProcessesMentioning(Tmp_ + "tmp/"), 0);
        std::error_code Ec;
        for (const auto& E : fs::recursive_directory_iterator(Tmp_ + "tmp", Ec)) {
            // The working folder's lock file stays beside it on purpose.
            const bool WorkFolderLock =
                E.path().parent_path() == fs::path(Tmp_ + "tmp") && E.path().extension() == ".lock";
            if (!E.is_directory() && !WorkFolderLock) ADD_FAILURE() << "left behind: " << E.path();
        }
    }
    std::string Tool(const std::vector<std::string>& Args) {
        const Outcome R = RunProgram(Args, {}, Tmp_);
        EXPECT_EQ(R.Exit, 0) << Args[0] << ": " << R.Err;
        return R.Out;
    }

    std::string Tmp_;
    std::vector<std::string> Env_;
};

TEST_F(PptEndToEndTest, SevenSlidesThreeToAPageRenderInTheirCells) {
    fs::copy_file(OfficeFixtures + "slides7.ppt", Tmp_ + "deck.ppt");
    const Outcome R = Convert({Tmp_ + "deck.ppt", "-o", Tmp_ + "deck.pdf", "--slides-per-page", "3", "--watermark",
                               "CONFIDENTIAL", "--watermark-font", "DejaVu Sans", "--watermark-size", "40",
                               "--watermark-color", "#FF0000", "--progress"});
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(R.Err.find(Tmp_ + "deck.ppt: 100%\n"), std::string::npos) << R.Err;
    EXPECT_EQ(Tool({"/usr/bin/qpdf", "--check", Tmp_ + "deck.pdf"}).find("No syntax or stream encoding errors") ==
                  std::string::npos,
              false);
    EXPECT_EQ(PageCount(Tool({"/usr/bin/pdfinfo", Tmp_ + "deck.pdf"})), 3);

    // Seven 16:9 slide pictures as wide as their 220 x 165 cells (220 x 124 pixels),
    // drawn at one pixel per point.
    std::istringstream Images(Tool({"/usr/bin/pdfimages", "-list", Tmp_ + "deck.pdf"}));
    std::string Line;
    std::getline(Images, Line);
    std::getline(Images, Line);
    int Count = 0;
    for (int Page, Num, W, H; Images >> Page >> Num >> Line >> W >> H && std::getline(Images, Line); ++Count) {
        EXPECT_EQ(std::make_pair(W, H), std::make_pair(220, 124));
        EXPECT_NE(Line.find(" jpeg "), std::string::npos) << Line;
        EXPECT_NE(Line.find(" 72    72 "), std::string::npos) << Line;
    }
    EXPECT_EQ(Count, 7);

    // The watermark face is embedded TrueType, and its text reads back.
    const std::string Fonts = Tool({"/usr/bin/pdffonts", Tmp_ + "deck.pdf"});
    EXPECT_NE(Fonts.find("DejaVu"), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find("TrueType"), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find(" yes "), std::string::npos) << Fonts;
    const std::string Text = Tool({"/usr/bin/pdftotext", Tmp_ + "deck.pdf", "-"});
    std::size_t Stamps = 0;
    for (auto At = Text.find("CONFIDENTIAL"); At != std::string::npos; At = Text.find("CONFIDENTIAL", At + 1)) ++Stamps;
    EXPECT_EQ(Stamps, 3u) << Text;

    // Page 1 at 72 dpi: one pixel per point, cells at x 155.5 and y 25, 215, 405,
    // each slide 124 high in the middle of its cell, white paper above and below.
    Tool({"/usr/bin/pdftoppm", "-f", "1", "-l", "1", "-r", "72", Tmp_ + "deck.pdf", Tmp_ + "page"});
    const std::string Ppm = ReadAll(Tmp_ + "page-1.ppm");
    EXPECT_TRUE(Near(PixelAt(Ppm, 180, 50), {255, 0, 0}));
    EXPECT_TRUE(Near(PixelAt(Ppm, 180, 240), {0, 192, 0}));
    EXPECT_TRUE(Near(PixelAt(Ppm, 180, 430), {0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(Ppm, 180, 40), {255, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(Ppm, 180, 175), {255, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(Ppm, 60, 300), {255, 255, 255})); // the margin stays white
    ExpectNothingLeft();
}

// Every picture of Pdf with where it is drawn, in points from the page's top-left
// corner: the placement lines of the uncompressed page contents, page by page.
struct Drawn {
    int Page;
    double X, Y, W, H;
};
std::vector<Drawn> Placements(const std::string& Pdf) {
    std::vector<Drawn> Out;
    const std::regex Stream("stream\r\n(q\r\n[\\s\\S]*?)endstream");
    const std::regex Cm("1 0 0 1 ([-0-9.]+) ([-0-9.]+) cm\r\n([0-9.]+) 0 0 ([0-9.]+) 0 0 cm");
    int Page = 0;
    for (std::sregex_iterator P(Pdf.begin(), Pdf.end(), Stream), End; P != End; ++P) {
        ++Page;
        const std::string Content = (*P)[1];
        for (std::sregex_iterator C(Content.begin(), Content.end(), Cm); C != End; ++C) {
            const double W = std::stod((*C)[3]), H = std::stod((*C)[4]);
            Out.push_back({Page, std::stod((*C)[1]), 595 - std::stod((*C)[2]) - H, W, H});
        }
    }
    return Out;
}

// A 16:9 deck at 1, 2, 4 and 9 slides a page: every picture keeps the slide's
// proportions within 1 %, fills its cell's width and stands in the middle of the
// cell; on the page a round shape stays round.
TEST_F(PptEndToEndTest, WideSlidesKeepTheirShapeCentredInEveryGrid) {
    fs::copy_file(OfficeFixtures + "slides-circle.fodp", Tmp_ + "wide.fodp");
    struct Case {
        int N;
        double CellW, CellH;
        std::vector<std::pair<double, double>> Cells; // top-left corners, slot by slot
    };
    const Case Cases[] = {
        {1, 720, 540, {{61, 27.5}}},
        {2, 280, 210, {{281, 58.3333}, {281, 326.6667}}},
        {4, 280, 210, {{94, 58.3333}, {468, 58.3333}, {94, 326.6667}, {468, 326.6667}}},
        {9, 220, 165, {{45.5, 25}, {311, 25}, {576.5, 25}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.N) + " a page");
        const std::string Pdf = Tmp_ + "wide" + std::to_string(C.N) + ".pdf";
        // The hidden slide too: three slides fill more than one page at 1 and 2.
        const Outcome R =
            Convert({Tmp_ + "wide.fodp", "-o", Pdf, "--slides-per-page", std::to_string(C.N), "--hidden-slides"});
        ASSERT_EQ(R.Exit, 0) << R.Err;
        const auto Pictures = Placements(ReadAll(Pdf));
        ASSERT_EQ(Pictures.size(), 3u);
        for (std::size_t I = 0; I < Pictures.size(); ++I) {
            SCOPED_TRACE("slide " + std::to_string(I + 1));
            const Drawn& P = Pictures[I];
            const auto [CellX, CellY] = C.Cells[I % C.Cells.size()];
            EXPECT_EQ(P.Page, static_cast<int>(I / C.Cells.size()) + 1);
            EXPECT_NEAR(P.W / P.H, 16.0 / 9.0, 16.0 / 9.0 / 100);
            EXPECT_EQ(P.W, C.CellW);
            EXPECT_NEAR(P.X + P.W / 2, CellX + C.CellW / 2, 0.01);
            EXPECT_NEAR(P.Y + P.H / 2, CellY + C.CellH / 2, 0.01);
        }
        std::istringstream Images(Tool({"/usr/bin/pdfimages", "-list", Pdf}));
        std::string Line;
        std::getline(Images, Line);
        std::getline(Images, Line);
        for (int Page, Num, W, H; Images >> Page >> Num >> Line >> W >> H && std::getline(Images, Line);)
            EXPECT_NEAR(static_cast<double>(W) / H, 16.0 / 9.0, 16.0 / 9.0 / 100);
    }
    // One a page at 72 dpi: the white circle in the middle of the black slide is as
    // wide as it is high (10 of the slide's 32 cm: 225 points).
    Tool({"/usr/bin/pdftoppm", "-f", "1", "-l", "1", "-r", "72", Tmp_ + "wide1.pdf", Tmp_ + "wide"});
    const std::string Ppm = ReadAll(Tmp_ + "wide-1.ppm");
    const auto White = [&](int X, int Y) { return Near(PixelAt(Ppm, X, Y), {255, 255, 255}); };
    const int MidX = 421, MidY = 297;
    int Left = MidX, Right = MidX, Top = MidY, Bottom = MidY;
    while (White(Left - 1, MidY)) --Left;
    while (White(Right + 1, MidY)) ++Right;
    while (White(MidX, Top - 1)) --Top;
    while (White(MidX, Bottom + 1)) ++Bottom;
    EXPECT_NEAR(Right - Left + 1, 225, 3);
    EXPECT_NEAR(Bottom - Top + 1, 225, 3);
    ExpectNothingLeft();
}

// A 4:3 deck keeps today's pictures and places: each picture the whole cell.
TEST_F(PptEndToEndTest, FourByThreeSlidesFillTheirCellsAsBefore) {
    fs::copy_file(OfficeFixtures + "slides-square.fodp", Tmp_ + "square.fodp");
    const std::pair<int, std::string> Cases[] = {
        {1, "1 0 0 1 61 27.5 cm\r\n720 0 0 540 0 0 cm"},
        {4, "1 0 0 1 94 326.6667 cm\r\n280 0 0 210 0 0 cm"},
        {9, "1 0 0 1 45.5 405 cm\r\n220 0 0 165 0 0 cm"},
    };
    for (const auto& [N, FirstCell] : Cases) {
        SCOPED_TRACE(std::to_string(N) + " a page");
        const std::string Pdf = Tmp_ + "square" + std::to_string(N) + ".pdf";
        ASSERT_EQ(Convert({Tmp_ + "square.fodp", "-o", Pdf, "--slides-per-page", std::to_string(N)}).Exit, 0);
        EXPECT_NE(ReadAll(Pdf).find(FirstCell), std::string::npos);
    }
}

// The hidden slide ("Draft salaries") is left out unless asked for.
TEST_F(PptEndToEndTest, HiddenSlidesAreLeftOutUnlessAskedFor) {
    fs::copy_file(OfficeFixtures + "slides-circle.fodp", Tmp_ + "wide.fodp");
    struct Case {
        std::vector<std::string> Flags;
        int Pages;
        bool Hidden;
    };
    const Case Cases[] = {{{}, 2, false},
                          {{"--hidden-slides"}, 3, true},
                          {{"--pages", "vector"}, 2, false},
                          {{"--pages", "vector", "--hidden-slides"}, 3, true}};
    for (const Case& C : Cases) {
        const std::string Name = (C.Hidden ? "with" : "without") + std::to_string(C.Flags.size());
        SCOPED_TRACE(Name);
        const std::string Pdf = Tmp_ + Name + ".pdf";
        std::vector<std::string> Args = {Tmp_ + "wide.fodp", "-o", Pdf};
        Args.insert(Args.end(), C.Flags.begin(), C.Flags.end());
        const Outcome R = Convert(Args);
        ASSERT_EQ(R.Exit, 0) << R.Err;
        EXPECT_EQ(PageCount(Tool({"/usr/bin/pdfinfo", Pdf})), C.Pages);
        const std::string Text = Tool({"/usr/bin/pdftotext", Pdf, "-"});
        EXPECT_EQ(Text.find("Draft salaries") != std::string::npos, C.Hidden) << Text;
        EXPECT_NE(Text.find("Shown three"), std::string::npos) << Text;
    }
}

TEST_F(PptEndToEndTest, ABatchSharesOneOfficeAndLeavesNothing) {
    for (const char* Name : {"a", "b", "c"}) fs::copy_file(OfficeFixtures + "slides4.ppt", Tmp_ + Name + ".ppt");
    const Outcome R =
        Convert({Tmp_ + "a.ppt", Tmp_ + "b.ppt", Tmp_ + "c.ppt", "--slides-per-page", "4", "--jobs", "1"});
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_NE(R.Out.find("3 converted, 0 failed"), std::string::npos) << R.Out;
    for (const char* Name : {"a", "b", "c"}) {
        const std::string Pdf = Tmp_ + Name + ".pdf";
        EXPECT_EQ(RunProgram({"/usr/bin/qpdf", "--check", Pdf}, {}, Tmp_).Exit, 0);
        EXPECT_EQ(PageCount(Tool({"/usr/bin/pdfinfo", Pdf})), 1);
    }
    ExpectNothingLeft();
}

// The office processes whose command line names Folder.
int OfficesUnder(const std::string& Folder) {
    int Count = 0;
    std::error_code Ec;
    for (const auto& E : fs::directory_iterator("/proc", Ec)) {
        const std::string Cmdline = ReadAll(E.path().string() + "/cmdline");
        if (Cmdline.find("soffice.bin") != std::string::npos && Cmdline.find(Folder) != std::string::npos) ++Count;
    }
    return Count;
}

// Two offices at once convert a batch to the very PDFs one office makes one file after
// the other, with the same lines in the same order, a refused deck among them.
TEST_F(PptEndToEndTest, ABatchOverTwoOfficesGivesWhatOneOfficeGives) {
    const std::pair<const char*, const char*> Decks[] = {
        {"a", "slides7.ppt"}, {"b", "slides-protected.ppt"}, {"c", "slides1.ppt"}, {"d", "slides4.ppt"}};
    std::vector<std::string> Args = {"ppt", "--yes", "--slides-per-page", "2"};
    for (const auto& [Name, Fixture] : Decks) {
        fs::copy_file(OfficeFixtures + Fixture, Tmp_ + Name + ".ppt");
        Args.push_back(std::string(Name) + ".ppt");
    }
    std::vector<std::string> Env = Env_;
    Env.push_back("SOURCE_DATE_EPOCH=1700000000");
    std::map<std::string, std::string> OneByOne;
    std::string Printed;
    for (const char* Jobs : {"1", "2"}) {
        SCOPED_TRACE(Jobs);
        std::vector<std::string> Run = Args;
        Run.insert(Run.end(), {"--jobs", Jobs});
        int MostOffices = 0;
        const ConverterResult R = RunConverter(
            {Run, Env, Tmp_, 0, [&](pid_t Pid) {
                 for (;;) {
                     MostOffices = std::max(MostOffices, OfficesUnder(Tmp_));
                     siginfo_t Info{};
                     if (::waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
                         Info.si_pid == Pid)
                         break;
                     std::this_thread::sleep_for(5ms);
                 }
             }});
        EXPECT_EQ(R.Exit, 1) << R.Err;
        EXPECT_EQ(MostOffices, std::atoi(Jobs)) << "offices at once";
        const std::string Lines = R.Out + "--\n" + R.Err;
        if (Printed.empty()) {
            Printed = Lines;
            EXPECT_EQ(R.Out, "a.ppt -> a.pdf\nc.ppt -> c.pdf\nd.ppt -> d.pdf\n"
                             "3 converted, 1 failed, 0 skipped (target exists)\n");
            EXPECT_NE(R.Err.find("b.ppt"), std::string::npos) << R.Err;
        } else {
            EXPECT_EQ(Lines, Printed);
        }
        for (const char* Name : {"a", "c", "d"}) {
            const std::string Pdf = Tmp_ + Name + ".pdf";
            EXPECT_EQ(RunProgram({"/usr/bin/qpdf", "--check", Pdf}, {}, Tmp_).Exit, 0);
            const std::string Bytes = ReadAll(Pdf);
            if (OneByOne.count(Name) == 0)
                OneByOne[Name] = Bytes;
            else
                EXPECT_TRUE(Bytes == OneByOne[Name]) << Name << ".pdf differs from one office's";
        }
        EXPECT_FALSE(fs::exists(Tmp_ + "b.pdf"));
    }
    ExpectNothingLeft();
}

// A user's own running office is neither used nor disturbed.
TEST_F(PptEndToEndTest, LeavesTheUsersOwnOfficeAlone) {
    const std::string Profile = Tmp_ + "user-profile";
    const pid_t User = ::fork();
    if (User == 0) {
        ::setpgid(0, 0);
        const int Null = ::open("/dev/null", O_WRONLY);
        ::dup2(Null, 1);
        ::dup2(Null, 2);
        const std::string Install = "-env:UserInstallation=file://" + Profile;
        // Started the way users start it, through the launcher that restarts it
        // once for a new profile.
        ::execl("/usr/lib/libreoffice/program/soffice", "soffice", Install.c_str(), "--headless", "--norestore",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(User, 0);
    // Running as the user sees it: the same process for two seconds on end.
    pid_t Office = -1;
    int Steady = 0;
    for (int I = 0; I < 300 && Steady < 20; ++I) {
        std::this_thread::sleep_for(100ms);
        const pid_t Now = FindProcess("soffice.bin", Profile);
        Steady = Now > 0 && Now == Office ? Steady + 1 : 0;
        Office = Now;
    }
    auto StopUsersOffice = [&] {
        // Killed, the stand-in leaves its pipe in /tmp; the test clears it up itself.
        const std::string PipeList = Tmp_ + "user-office-pipes";
        vellora::RecordPipes(PipeList, Office > 0 ? vellora::ListeningPipesOf(Office) : std::vector<std::string>{});
        ::kill(-User, SIGKILL);
        for (pid_t P; (P = FindProcess("soffice.bin", Profile)) > 0;) ::kill(P, SIGKILL);
        int Status = 0;
        ::waitpid(User, &Status, 0);
        vellora::RemoveRecordedPipes(PipeList, std::chrono::seconds(2));
    };
    if (Steady < 20) {
        StopUsersOffice();
        FAIL() << "the user's office did not start";
    }

    fs::copy_file(OfficeFixtures + "slides1.ppt", Tmp_ + "deck.ppt");
    const Outcome R = Convert({Tmp_ + "deck.ppt", "--slides-per-page", "1"});
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_TRUE(fs::exists(Tmp_ + "deck.pdf"));
    EXPECT_EQ(FindProcess("soffice.bin", Profile), Office) << "the user's office was disturbed";
    StopUsersOffice();
    ExpectNothingLeft();
}

// Killing the program takes its office with it; the next run sweeps what the
// killed one left in its private folder. (One office, so the kill never falls in the
// moment a second one's folder is made and not yet locked, which is left to the
// sweeps a minute later.)
TEST_F(PptEndToEndTest, AKilledRunsOfficeDiesWithItAndItsLeftoversAreSwept) {
    std::vector<std::string> Args = {ConverterProgram, "ppt", "--slides-per-page", "9", "--jobs", "1"};
    for (int I = 0; I < 10; ++I) {
        const std::string Copy = Tmp_ + "deck" + std::to_string(I) + ".ppt";
        fs::copy_file(OfficeFixtures + "slides20.ppt", Copy);
        Args.push_back(Copy);
    }
    std::vector<std::string> Environment = ChildEnvironment({"TMPDIR=" + Tmp_ + "tmp"});
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Environment);
    const pid_t Run = ::fork();
    if (Run == 0) {
        const int Null = ::open("/dev/null", O_WRONLY);
        ::dup2(Null, 1);
        ::dup2(Null, 2);
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    ASSERT_GT(Run, 0);
    bool OfficeSeen = false;
    for (int I = 0; I < 300 && !OfficeSeen; ++I) {
        std::this_thread::sleep_for(20ms);
        OfficeSeen = FindProcess("soffice.bin", Tmp_ + "tmp/") > 0;
    }
    ::kill(Run, SIGKILL);
    int Status = 0;
    ::waitpid(Run, &Status, 0);
    ASSERT_TRUE(OfficeSeen);
    bool Gone = false;
    for (int I = 0; I < 100 && !Gone; ++I) {
        std::this_thread::sleep_for(20ms);
        Gone = ProcessesMentioning(Tmp_ + "tmp/") == 0;
    }
    EXPECT_TRUE(Gone) << "the office outlived the program";
    const std::string OfficeRoot = Tmp_ + "tmp/vellora-office-" + std::to_string(::getuid());
    EXPECT_FALSE(fs::is_empty(OfficeRoot));

    fs::copy_file(OfficeFixtures + "slides1.ppt", Tmp_ + "next.ppt");
    const Outcome R = Convert({Tmp_ + "next.ppt"});
    EXPECT_EQ(R.Exit, 0) << R.Err;
    EXPECT_FALSE(fs::exists(OfficeRoot));
    for (int I = 0; I < 10; ++I) fs::remove(Tmp_ + "deck" + std::to_string(I) + ".pdf");
    ExpectNothingLeft();
}

// Every fault ends with one clear message, in time, with nothing left behind.
TEST_F(PptEndToEndTest, FaultsEndWithAClearErrorAndNothingLeft) {
    std::ofstream(Tmp_ + "text.ppt") << "Just a few words, not a presentation.\n";
    std::string Corrupt = ReadAll(OfficeFixtures + "slides1.ppt");
    Corrupt.resize(4096);
    std::ofstream(Tmp_ + "corrupt.ppt", std::ios::binary) << Corrupt;
    fs::copy_file(OfficeFixtures + "slides-protected.ppt", Tmp_ + "protected.ppt");
    const std::string Hanging = Tmp_ + "hanging-office";
    std::ofstream(Hanging) << "#!/bin/sh\nexec sleep 300\n";
    fs::permissions(Hanging, fs::perms::owner_all);

    struct Case {
        std::string Source, Says;
        bool Hangs;
    };
    const Case Cases[] = {
        {"text.ppt", "text.ppt is not a PowerPoint presentation", false},
        {"corrupt.ppt", "corrupt.ppt is damaged", false},
        {"protected.ppt", "protected.ppt is password-protected", false},
        {"corrupt.ppt", "did not start within 2 seconds", true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Source + (C.Hangs ? " with a hanging office" : ""));
        // Only the stand-in that hangs gets a short limit: the real office may take
        // long to start the first time on a machine (it builds its font cache).
        Env_ = {"TMPDIR=" + Tmp_ + "tmp"};
        if (C.Hangs) {
            Env_.push_back("VELLORA_OFFICE_PROGRAM=" + Hanging);
            Env_.push_back("VELLORA_OFFICE_TIMEOUT=2");
        }
        const Outcome R = Convert({Tmp_ + C.Source, "-o", Tmp_ + "out.pdf"});
        EXPECT_EQ(R.Exit, 1);
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
        if (C.Hangs) {
            EXPECT_LT(R.Took, 20s);
        }
        EXPECT_FALSE(fs::exists(Tmp_ + "out.pdf"));
        EXPECT_EQ(ProcessesMentioning(Hanging), 0);
        ExpectNothingLeft();
    }
}

// A full disk under TMPDIR when the office starts is named in one sentence. The
// disk is a small tmpfs over the test's temporary folder, filled up, in a mount
// namespace of the converter's own.
TEST_F(PptEndToEndTest, AFullDiskIsReportedAsSuch) {
    for (const auto& [Command, Fixture] : {std::pair<std::string, std::string>{"ppt", "slides1.ppt"},
                                           std::pair<std::string, std::string>{"word", "word-ten-pages.doc"}}) {
        SCOPED_TRACE(Command);
        const std::string Source = Tmp_ + Fixture;
        fs::copy_file(OfficeFixtures + Fixture, Source, fs::copy_options::overwrite_existing);
        const std::string Disk = Tmp_ + "tmp";
        const std::string Filler = Disk + "/filler", OutFile = Tmp_ + "stdout", ErrFile = Tmp_ + "stderr";
        std::vector<std::string> Args = {ConverterProgram, Command, Source, "-o", Tmp_ + "deck.pdf"};
        std::vector<std::string> Environment = ChildEnvironment(Env_);
        const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Environment);
        const std::string UidMap = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
        const std::string GidMap = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
        constexpr int NoNamespace = 77;
        constexpr int LeftItsFolder = 78;
        const std::string OfficeRoot = Disk + "/vellora-office-" + std::to_string(::getuid());
        const pid_t Child = ::fork();
        if (Child == 0) {
            const auto Put = [](const char* Path, const std::string& Text) {
                const int Fd = ::open(Path, O_WRONLY);
                const bool Done = Fd >= 0 && ::write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
                if (Fd >= 0) ::close(Fd);
                return Done;
            };
            if (::unshare(CLONE_NEWNS) != 0 &&
                (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !Put("/proc/self/setgroups", "deny") ||
                 !Put("/proc/self/uid_map", UidMap) || !Put("/proc/self/gid_map", GidMap)))
                ::_exit(NoNamespace);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", Disk.c_str(), "tmpfs", 0, "size=1m") != 0)
                ::_exit(NoNamespace);
            const int Fill = ::open(Filler.c_str(), O_WRONLY | O_CREAT, 0600);
            static char Block[65536];
            while (Fill >= 0 && ::write(Fill, Block, sizeof Block) > 0) {}
            const int Out = ::open(OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(Out, 1);
            ::dup2(Err, 2);
            // The small disk exists only in this namespace: what the run left on it
            // is looked at here.
            const pid_t Run = ::fork();
            if (Run == 0) {
                ::execve(Argv[0], Argv.data(), Envp.data());
                ::_exit(127);
            }
            int RunStatus = 0;
            ::waitpid(Run, &RunStatus, 0);
            struct stat Left {};
            if (::stat(OfficeRoot.c_str(), &Left) == 0) ::_exit(LeftItsFolder);
            ::_exit(WIFEXITED(RunStatus) ? WEXITSTATUS(RunStatus) : 126);
        }
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        EXPECT_FALSE(WIFEXITED(Status) && WEXITSTATUS(Status) == LeftItsFolder) << "an empty office folder was left";
        if (WIFEXITED(Status) && WEXITSTATUS(Status) == NoNamespace)
            GTEST_SKIP() << "no mount namespace of its own for a small disk here";
        EXPECT_TRUE(WIFEXITED(Status) && (WEXITSTATUS(Status) == 1 || WEXITSTATUS(Status) == LeftItsFolder)) << Status;
        const std::string Err = ReadAll(ErrFile);
        EXPECT_NE(Err.find("Cannot start the office: the disk that holds " + Disk + " is full"), std::string::npos)
            << Err;
        // The office is installed: only its folder could not be made.
        EXPECT_EQ(Err.find("No installation word"), std::string::npos) << Err;
        EXPECT_FALSE(fs::exists(Tmp_ + "deck.pdf"));
        EXPECT_FALSE(fs::exists(Disk + "/vellora-office-" + std::to_string(::getuid())))
            << "an empty office folder was left";
        EXPECT_EQ(ProcessesMentioning(Disk), 0);
    }
}

TEST_F(PptEndToEndTest, RefusesSlideCountsAndColoursOutsideTheChoices) {
    fs::copy_file(OfficeFixtures + "slides1.ppt", Tmp_ + "deck.ppt");
    for (const std::vector<std::string>& Bad : {std::vector<std::string>{"--slides-per-page", "5"},
                                                {"--watermark-color", "red"},
                                                {"--watermark-angle", "361"},
                                                {"--watermark-position", "middle"}}) {
        std::vector<std::string> Args = {Tmp_ + "deck.ppt"};
        Args.insert(Args.end(), Bad.begin(), Bad.end());
        const Outcome R = Convert(Args);
        EXPECT_EQ(R.Exit, 2) << Bad[0] << " " << Bad[1] << ": " << R.Err;
        EXPECT_FALSE(fs::exists(Tmp_ + "deck.pdf"));
    }
}

} // namespace
} // namespace vellora::test
