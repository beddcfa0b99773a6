// SPDX-License-Identifier: GPL-3.0-or-later
// vellora-convert picture, run as a program: real files in, real PDF readers out.
#include "support/PictureFormatFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

// Starts the built converter as a separate process on pictures written by the fixtures, then
// judges it by its exit code, its two output streams and the PDFs it leaves. Each test works in a
// scratch folder that SetUp makes and TearDown removes; Convert passes its arguments to
// RunProgram, which points TMPDIR into that folder. qpdf checks the structure of a PDF, and Render
// turns its page into pixels for Near to compare. Runs share the capture files "stdout" and
// "stderr" in the scratch folder, so they must follow one another; RunProgram reads both back
// before it returns.
extern char** environ;
namespace fs = std::filesystem;
using namespace vellora::fixtures;

namespace {

struct Result {
    // Stays -1 when the program could not be started at all, a value that no finished run gives.
    int ExitCode = -1;
    std::string Out, Err;
};

std::string ReadText(const fs::path& P) {
    const auto Bytes = ReadBytes(P.string());
    return std::string(Bytes.begin(), Bytes.end());
}

// Runs a program with an argument list (no shell) and TMPDIR set, capturing its output.
Result RunProgram(const std::vector<std::string>& Args, const fs::path& Scratch) {
    std::vector<std::string> Env;
    // The caller's environment is passed on without its TMPDIR. Two entries of the same name would
    // leave it open which one the program obeys.
    for (char** E = environ; *E; ++E)
        if (std::string(*E).rfind("TMPDIR=", 0) != 0) Env.push_back(*E);
    Env.push_back("TMPDIR=" + (Scratch / "tmp").string());
    std::vector<char*> Envp, Argv;
    // The pointers are taken only after the last string has been added: a growing vector moves its
    // strings and would leave earlier pointers dangling. Both lists must end in a null pointer.
    for (auto& E : Env) Envp.push_back(E.data());
    Envp.push_back(nullptr);
    std::vector<std::string> Owned = Args;
    for (auto& A : Owned) Argv.push_back(A.data());
    Argv.push_back(nullptr);

    const std::string OutPath = (Scratch / "stdout").string(), ErrPath = (Scratch / "stderr").string();
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Output goes to files instead of pipes, so a talkative program cannot block on a full pipe
    // while waitpid waits for it. O_TRUNC drops what the run before had written.
    posix_spawn_file_actions_addopen(&Actions, 1, OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t Pid = 0;
    Result Result;
    // The name is looked up in PATH, as qpdf and pdftoppm need; one that contains a slash, like
    // the converter's, is used as it stands.
    if (posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) == 0) {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        // Death by a signal is reported the way shells do it, so a segmentation fault (11) gives
        // 139 and cannot pass for the converter's own 1 or 2.
        Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }
    posix_spawn_file_actions_destroy(&Actions);
    Result.Out = ReadText(OutPath);
    Result.Err = ReadText(ErrPath);
    return Result;
}

// A page rendered by pdftoppm at 18 dpi (a quarter of a point per pixel), as P6 PPM.
struct Rendered {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
    Rgb At(int X, int Y) const {
        // Rows lie one after the other at three bytes a pixel: on a page 211 wide, (105, 37)
        // starts at byte (37 * 211 + 105) * 3 = 23736. Nothing is checked here, so callers must
        // first make sure of the page's size.
        const std::uint8_t* P = &Pixels[(static_cast<std::size_t>(Y) * Width + X) * 3];
        return {P[0], P[1], P[2]};
    }
};

Rendered Render(const fs::path& Pdf, const fs::path& Scratch) {
    const fs::path Prefix = Scratch / "page";
    RunProgram({"pdftoppm", "-r", "18", "-singlefile", Pdf.string(), Prefix.string()}, Scratch);
    const auto Bytes = ReadBytes(Prefix.string() + ".ppm");
    Rendered Page;
    std::istringstream Header(std::string(Bytes.begin(), Bytes.begin() + std::min<std::size_t>(Bytes.size(), 40)));
    std::string Magic;
    int MaxValue = 0;
    Header >> Magic >> Page.Width >> Page.Height >> MaxValue;
    if (Magic != "P6") return {};
    // The stream stops right after the maximum value, and exactly one whitespace byte separates
    // that from the pixels. For "P6", "211 149" and "255" on three lines it stops at 14, and the
    // pixels start at 15.
    const std::size_t Start = static_cast<std::size_t>(Header.tellg()) + 1;
    Page.Pixels.assign(Bytes.begin() + static_cast<long>(Start), Bytes.end());
    // Too little pixel data gives an empty page, whose width of 0 then fails the caller's size
    // check before a pixel is read.
    if (Page.Pixels.size() < static_cast<std::size_t>(Page.Width) * Page.Height * 3) return {};
    return Page;
}

::testing::AssertionResult Near(Rgb Got, Rgb Want) {
    // The tolerance of 40 a channel absorbs the loss from JPEG and from colour conversion, yet
    // keeps red, blue, white and the two grays of the tests apart.
    if (std::abs(Got.r - Want.r) <= 40 && std::abs(Got.g - Want.g) <= 40 && std::abs(Got.b - Want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << int(Got.r) << "," << int(Got.g) << "," << int(Got.b)
                                         << " instead of " << int(Want.r) << "," << int(Want.g) << "," << int(Want.b);
}

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
const std::string Program = VELLORA_BINARY_DIR "/src/cli/vellora-convert";

class PictureCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time out of each other's
        // folders. Numbers are used again in time, so a folder left by an earlier process is
        // removed first.
        Dir_ = fs::temp_directory_path() / ("vellora-picture-cli-" + std::to_string(::getpid()));
        fs::remove_all(Dir_);
        fs::create_directories(Dir_ / "tmp");
        // Only the path is worked out here; the folder is not made. Tests can thus check that the
        // converter removed its working folder, or make it themselves beforehand.
        Work_ = Dir_ / "tmp" / ("Paltrigo-" + std::to_string(::geteuid()));
    }
    void TearDown() override { fs::remove_all(Dir_); }
    std::string Path(const std::string& Name) const { return (Dir_ / Name).string(); }
    Result Convert(std::vector<std::string> Args) {
        Args.insert(Args.begin(), {Program, "picture"});
        return RunProgram(Args, Dir_);
    }
    fs::path Dir_, Work_;
};

TEST_F(PictureCommand, EveryKindOfPictureBecomesACheckedPdfWithItsColours) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        // The colours expected on the page, not those stored. In the gray JPEG, red weighs 0.299 *
        // 255 = 76 and blue 0.114 * 255 = 29; a transparent half takes the white of the paper.
        Rgb Top, Bottom;
    };
    // Each upright picture is 120 x 80, red above blue.
    const Case Cases[] = {
        {"colour.jpg", [](auto& P) { WriteJpeg(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"gray.jpg",
         [](auto& P) { WriteJpeg(P, 120, 80, TopBottom(Red, Blue), {JpegKind::Gray}); },
         {76, 76, 76},
         {29, 29, 29}},
        {"progressive.jpg", [](auto& P) { WriteJpeg(P, 120, 80, TopBottom(Red, Blue), {JpegKind::Progressive}); }, Red,
         Blue},
        // Stored 80 x 120 on its side (red on the left), EXIF says: turn clockwise.
        {"turned.jpg",
         [](auto& P) {
             // Orientation 6 asks for a quarter turn clockwise, which brings the stored left edge
             // to the top. Red on the left of 80x120 is then seen as red above blue at 120x80,
             // like the upright pictures.
             WriteJpeg(P, 80, 120, LeftRight(Red, Blue), {JpegKind::Colour, 6});
         },
         Red, Blue},
        {"cmyk.jpg", [](auto& P) { WriteJpeg(P, 120, 80, TopBottom(Red, Blue), {JpegKind::AdobeCmyk}); }, Red, Blue},
        {"png.png", [](auto& P) { WritePng(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"bmp.bmp", [](auto& P) { WriteBmp(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"tiff.tif", [](auto& P) { WriteTiff(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"gif.gif", [](auto& P) { WriteGif(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"webp.webp", [](auto& P) { WriteWebp(P, 120, 80, TopBottom(Red, Blue)); }, Red, Blue},
        {"heif.heic", [](auto& P) { ASSERT_TRUE(WriteHeif(P, 120, 80, TopBottom(Red, Blue))); }, Red, Blue},
        // Stored on their side, each format's own orientation says: turn clockwise.
        {"turned-png.png", [](auto& P) { WritePngFile(P, 80, 120, LeftRight(Red, Blue), {.Orientation = 6}); }, Red,
         Blue},
        {"turned-tif.tif", [](auto& P) { WriteTiff(P, 80, 120, LeftRight(Red, Blue), {.Orientation = 6}); }, Red, Blue},
        {"turned-webp.webp", [](auto& P) { WriteWebp(P, 80, 120, LeftRight(Red, Blue), {.Orientation = 6}); }, Red,
         Blue},
        {"turned-heic.heic",
         [](auto& P) { ASSERT_TRUE(WriteHeif(P, 80, 120, LeftRight(Red, Blue), {.Orientation = 6})); }, Red, Blue},
        // Transparent: the top half shows the paper.
        {"clear-top.png",
         [](auto& P) { WritePngFile(P, 80, 120, LeftRight(Red, Blue), {.LeftTransparent = true, .Orientation = 6}); },
         {255, 255, 255},
         Blue},
    };
    std::vector<std::string> Sources;
    std::vector<std::vector<std::uint8_t>> Before;
    for (const auto& C : Cases) {
        C.Write(Path(C.Name));
        Sources.push_back(Path(C.Name));
        // The bytes are kept from before the run, so that the comparison below can show the
        // converter did not write to its sources.
        Before.push_back(ReadBytes(Path(C.Name)));
    }
    const Result R = Convert(Sources);
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    EXPECT_NE(R.Out.find(std::to_string(std::size(Cases)) + " converted, 0 failed, 0 skipped"), std::string::npos)
        << R.Out;
    EXPECT_FALSE(fs::exists(Work_)) << "working folder left behind";

    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(Cases[I].Name);
        EXPECT_EQ(ReadBytes(Sources[I]), Before[I]) << "source changed";
        const fs::path Pdf = fs::path(Sources[I]).replace_extension(".pdf");
        const Result Check = RunProgram({"qpdf", "--check", Pdf.string()}, Dir_);
        EXPECT_EQ(Check.ExitCode, 0) << Check.Out << Check.Err;
        // A4 landscape (842 x 595); the picture is 842 x 561, drawn 782 x 521 from (30, 20).
        const Rendered Page = Render(Pdf, Dir_);
        // At 18 dpi a pixel covers 4 points, so 842 x 595 points become 210.5 x 148.75, rounded up
        // to 211 x 149.
        ASSERT_EQ(Page.Width, 211);
        ASSERT_EQ(Page.Height, 149);
        // The points 130 and 390 below the picture's top edge lie in the middle of its upper and
        // lower halves, as it is drawn 521 high. With the margin of 20 that is row 150 / 4 = 37
        // and row 410 / 4 = 102.
        EXPECT_TRUE(Near(Page.At(105, (20 + 130) / 4), Cases[I].Top));
        EXPECT_TRUE(Near(Page.At(105, (20 + 390) / 4), Cases[I].Bottom));
        EXPECT_TRUE(Near(Page.At(3, 3), {255, 255, 255})) << "the margin is paper";
    }
}

TEST_F(PictureCommand, SourceInsideTheWorkingFolderSurvives) {
    fs::create_directories(Work_);
    // Sets the folder to its owner's rights alone, whatever the umask had left to others.
    fs::permissions(Work_, fs::perms::owner_all);
    const std::string Source = (Work_ / "holiday.jpg").string();
    WriteJpeg(Source, 64, 64, Solid(Blue));
    const auto Before = ReadBytes(Source);
    const Result R = Convert({Source, "-o", Path("holiday.pdf")});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(ReadBytes(Source), Before);
    // One entry, the source, must remain: the converter has cleared away its own files without
    // emptying the folder or removing it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Work_), fs::directory_iterator()), 1);
    EXPECT_EQ(RunProgram({"qpdf", "--check", Path("holiday.pdf")}, Dir_).ExitCode, 0);
}

TEST_F(PictureCommand, InputCheckMessagesWordForWord) {
    WriteJpeg(Path("a.jpg"), 8, 8, Solid(Red));
    std::ofstream(Path("a.pdf")) << "keep";
    const std::string Missing = Path("missing.jpg");
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // An empty source, a missing one, an empty target and a target that exists. An empty -o is an
    // error of its own and does not fall back to the default name. These exit with 1, as failed
    // input checks, not with the 2 of a usage error.
    const Case Cases[] = {
        {{""}, "Picture files can't for empty\n"},
        {{Missing}, Missing + "Picture file does not exist\n"},
        {{Path("a.jpg"), "-o", ""}, "pdfFiles can't for empty\n"},
        {{Path("a.jpg")},
         Path("a.pdf") + " File already exists, is deleted?\nNot done: answer with --yes to allow it.\n"},
    };
    for (const auto& C : Cases) {
        const Result R = Convert(C.Args);
        EXPECT_EQ(R.ExitCode, 1) << ::testing::PrintToString(C.Args);
        EXPECT_EQ(R.Err, C.Err);
        EXPECT_EQ(R.Out, "");
    }
    EXPECT_EQ(ReadText(Path("a.pdf")), "keep");

    const Result Replaced = Convert({Path("a.jpg"), "--yes", "--paper", "a3"});
    EXPECT_EQ(Replaced.ExitCode, 0) << Replaced.Err;
    // A3 is 1190 x 842 points, here with the long side across. The default A4 would give 842 x
    // 595, so the box also proves that --paper was obeyed.
    EXPECT_NE(ReadText(Path("a.pdf")).find("/MediaBox [0 0 1190 842]"), std::string::npos);
}

TEST_F(PictureCommand, BadPicturesFailClearlyAndLeaveNoTarget) {
    WriteTruncatedJpeg(Path("cut.jpg"), 400, 300, 600);
    WriteBytes(Path("zero.jpg"), {});
    std::ofstream(Path("text.jpg")) << "this is text\n";
    WriteHugeHeaderJpeg(Path("huge.jpg"), 20000, 20000);
    // The first 60 % of a picture in every other format.
    const auto Noise = [](int X, int Y, int, int) {
        // Hashing the position gives a picture that hardly compresses, so cutting the file short
        // takes away real picture data. The unsigned factors make the products wrap round instead
        // of overflowing.
        const unsigned H = (X * 73856093u) ^ (Y * 19349663u);
        return Rgb{static_cast<std::uint8_t>(H >> 3), static_cast<std::uint8_t>(H >> 11),
                   static_cast<std::uint8_t>(H >> 19)};
    };
    const std::pair<const char*, std::function<void(const std::string&)>> Others[] = {
        {"cut.png", [&](auto& P) { WritePngFile(P, 64, 48, Noise); }},
        {"cut.bmp", [&](auto& P) { WriteBmp(P, 64, 48, Noise); }},
        {"cut.tif", [&](auto& P) { WriteTiff(P, 64, 48, Noise, {.RowsPerStrip = 4}); }},
        {"cut.gif", [&](auto& P) { WriteGif(P, 64, 48, Noise); }},
        {"cut.webp", [&](auto& P) { WriteWebp(P, 64, 48, Noise); }},
        {"cut.heic", [&](auto& P) { ASSERT_TRUE(WriteHeif(P, 64, 48, Noise)); }},
    };
    // A FIFO nobody writes to: opening it must not wait for a writer.
    ASSERT_EQ(::mkfifo(Path("pipe.jpg").c_str(), 0600), 0);
    std::vector<std::string> Names = {"cut.jpg", "zero.jpg", "text.jpg", "huge.jpg", "pipe.jpg"};
    for (const auto& [Name, Write] : Others) {
        Write(Path(Name));
        auto Bytes = ReadBytes(Path(Name));
        // Multiplying before dividing keeps the integer arithmetic exact enough: 1234 bytes become
        // 7404 / 10 = 740, whereas 6 / 10 on its own would be 0.
        Bytes.resize(Bytes.size() * 6 / 10);
        WriteBytes(Path(Name), Bytes);
        Names.push_back(Name);
    }
    for (const std::string& Name : Names) {
        SCOPED_TRACE(Name);
        const Result R = Convert({Path(Name)});
        EXPECT_EQ(R.ExitCode, 1);
        EXPECT_NE(R.Err.find(Path(Name)), std::string::npos) << R.Err;
        // One newline means one line of message: warnings from a picture library must not reach
        // the user beside it.
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << "one clear message: " << R.Err;
        EXPECT_FALSE(fs::exists(fs::path(Path(Name)).replace_extension(".pdf")));
    }
    EXPECT_FALSE(fs::exists(Work_));

    // The smallest picture there can be is no bad picture: one pixel must still give a valid PDF.
    WriteJpeg(Path("dot.jpg"), 1, 1, Solid(Red));
    const Result Dot = Convert({Path("dot.jpg")});
    EXPECT_EQ(Dot.ExitCode, 0) << Dot.Err;
    EXPECT_EQ(RunProgram({"qpdf", "--check", Path("dot.pdf")}, Dir_).ExitCode, 0);
}

TEST_F(PictureCommand, UsageErrorsAndHelp) {
    WriteJpeg(Path("a.jpg"), 8, 8, Solid(Red));
    // An unknown paper size and a missing source. Both must be caught while the arguments are
    // read, so the valid a.jpg is not converted either.
    for (const auto& Args : std::vector<std::vector<std::string>>{{Path("a.jpg"), "--paper", "A5"}, {}}) {
        const Result R = Convert(Args);
        EXPECT_EQ(R.ExitCode, 2) << R.Err;
        EXPECT_NE(R.Err.find("--help"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Path("a.pdf")));
    const Result Help = Convert({"--help"});
    EXPECT_EQ(Help.ExitCode, 0);
    for (const char* Text : {"--paper", "A4|A3|A2", "--output", "--author", "--open", "--yes",
                             "JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF"})
        EXPECT_NE(Help.Out.find(Text), std::string::npos) << Text;
}

} // namespace

TEST_F(PictureCommand, PdfaTakesALevelAndNeverTheNextWord) {
    WriteJpeg(Path("a.jpg"), 40, 30, Solid(Red));
    // A level counts only when joined with "=". After a bare --pdfa the next word stays a source,
    // and the level is then the same part 2 that "best" gives. Capital and small letters are
    // equal, and an unknown level is a usage error.
    const struct {
        std::vector<std::string> Args;
        int Exit;
        const char* Part; // the identification in the file; null for none
    } Cases[] = {
        {{"a.jpg", "-o", "x.pdf", "-y"}, 0, nullptr},
        {{"a.jpg", "--pdfa", "-o", "x.pdf", "-y"}, 0, "2"},
        {{"--pdfa", "a.jpg", "-o", "x.pdf", "-y"}, 0, "2"}, // a.jpg stays the source
        {{"a.jpg", "--pdfa=1b", "-o", "x.pdf", "-y"}, 0, "1"},
        {{"a.jpg", "--pdfa=1B", "-o", "x.pdf", "-y"}, 0, "1"},
        {{"a.jpg", "--pdfa=2b", "-o", "x.pdf", "-y"}, 0, "2"},
        {{"a.jpg", "--pdfa=best", "-o", "x.pdf", "-y"}, 0, "2"},
        {{"a.jpg", "--pdfa=3u", "-o", "x.pdf", "-y"}, 2, nullptr},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::PrintToString(C.Args));
        // The cases share one target, so a PDF left by the case before could otherwise satisfy the
        // checks of this one or break the check that none was made.
        fs::remove(Path("x.pdf"));
        std::vector<std::string> Args;
        // File names in the table are short and become full paths in the scratch folder; options
        // pass through unchanged.
        for (const std::string& A : C.Args) Args.push_back(A.ends_with(".jpg") || A.ends_with(".pdf") ? Path(A) : A);
        const Result R = Convert(Args);
        EXPECT_EQ(R.ExitCode, C.Exit) << R.Err;
        if (C.Exit != 0) {
            EXPECT_NE(R.Err.find("--pdfa takes 2b, 1b or best, not 3u"), std::string::npos) << R.Err;
            EXPECT_FALSE(fs::exists(Path("x.pdf")));
            continue;
        }
        const std::string Pdf = ReadText(Path("x.pdf"));
        const auto At = Pdf.find("<pdfaid:part>");
        if (!C.Part) {
            EXPECT_EQ(At, std::string::npos);
            continue;
        }
        ASSERT_NE(At, std::string::npos);
        // The opening tag has 13 characters, the digit 1 and the closing tag 14, which makes 28.
        // Comparing the whole element rules out a longer number that merely begins with the right
        // digit.
        EXPECT_EQ(Pdf.substr(At, 28), std::string("<pdfaid:part>") + C.Part + "</pdfaid:part>");
    }
}
