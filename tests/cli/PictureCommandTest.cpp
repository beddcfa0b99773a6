// vellora-convert picture, run as a program: real files in, real PDF readers out.
#include "../platform/PictureFixtures.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;
namespace fs = std::filesystem;
using namespace vellora::fixtures;

namespace {

struct Result {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadText(const fs::path& P) {
    const auto bytes = ReadBytes(P.string());
    return std::string(bytes.begin(), bytes.end());
}

// Runs a program with an argument list (no shell) and TMPDIR set, capturing its output.
Result RunProgram(const std::vector<std::string>& Args, const fs::path& Scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    env.push_back("TMPDIR=" + (Scratch / "tmp").string());
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = Args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string outPath = (Scratch / "stdout").string(), errPath = (Scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result result;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

// A page rendered by pdftoppm at 18 dpi (a quarter of a point per pixel), as P6 PPM.
struct Rendered {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int X, int Y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(Y) * width + X) * 3];
        return {p[0], p[1], p[2]};
    }
};

Rendered Render(const fs::path& Pdf, const fs::path& Scratch) {
    const fs::path prefix = Scratch / "page";
    RunProgram({"pdftoppm", "-r", "18", "-singlefile", Pdf.string(), prefix.string()}, Scratch);
    const auto bytes = ReadBytes(prefix.string() + ".ppm");
    Rendered page;
    std::istringstream header(std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 40)));
    std::string magic;
    int maxValue = 0;
    header >> magic >> page.width >> page.height >> maxValue;
    if (magic != "P6") return {};
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    page.rgb.assign(bytes.begin() + static_cast<long>(start), bytes.end());
    if (page.rgb.size() < static_cast<std::size_t>(page.width) * page.height * 3) return {};
    return page;
}

::testing::AssertionResult Near(Rgb Got, Rgb Want) {
    if (std::abs(Got.r - Want.r) <= 40 && std::abs(Got.g - Want.g) <= 40 && std::abs(Got.b - Want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << int(Got.r) << "," << int(Got.g) << "," << int(Got.b)
                                         << " instead of " << int(Want.r) << "," << int(Want.g) << "," << int(Want.b);
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
const std::string kProgram = VELLORA_BINARY_DIR "/src/cli/vellora-convert";

class PictureCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellora-picture-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        work_ = dir_ / "tmp" / ("Paltrigo-" + std::to_string(::geteuid()));
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
    Result Convert(std::vector<std::string> Args) {
        Args.insert(Args.begin(), {kProgram, "picture"});
        return RunProgram(Args, dir_);
    }
    fs::path dir_, work_;
};

TEST_F(PictureCommand, EveryKindOfPictureBecomesACheckedPdfWithItsColours) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        Rgb top, bottom;
    };
    // Each upright picture is 120 x 80, red above blue.
    const Case cases[] = {
        {"colour.jpg", [](auto& p) { WriteJpeg(p, 120, 80, TopBottom(kRed, kBlue)); }, kRed, kBlue},
        {"gray.jpg", [](auto& p) { WriteJpeg(p, 120, 80, TopBottom(kRed, kBlue), {JpegKind::Gray}); },
         {76, 76, 76}, {29, 29, 29}},
        {"progressive.jpg",
         [](auto& p) { WriteJpeg(p, 120, 80, TopBottom(kRed, kBlue), {JpegKind::Progressive}); }, kRed, kBlue},
        // Stored 80 x 120 on its side (red on the left), EXIF says: turn clockwise.
        {"turned.jpg", [](auto& p) { WriteJpeg(p, 80, 120, LeftRight(kRed, kBlue), {JpegKind::Colour, 6}); },
         kRed, kBlue},
        {"cmyk.jpg", [](auto& p) { WriteJpeg(p, 120, 80, TopBottom(kRed, kBlue), {JpegKind::AdobeCmyk}); },
         kRed, kBlue},
        {"png.png", [](auto& p) { WritePng(p, 120, 80, TopBottom(kRed, kBlue)); }, kRed, kBlue},
        {"bmp.bmp", [](auto& p) { WriteBmp(p, 120, 80, TopBottom(kRed, kBlue)); }, kRed, kBlue},
    };
    std::vector<std::string> sources;
    std::vector<std::vector<std::uint8_t>> before;
    for (const auto& c : cases) {
        c.write(Path(c.name));
        sources.push_back(Path(c.name));
        before.push_back(ReadBytes(Path(c.name)));
    }
    const Result r = Convert(sources);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("7 converted, 0 failed, 0 skipped"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(work_)) << "working folder left behind";

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ReadBytes(sources[i]), before[i]) << "source changed";
        const fs::path pdf = fs::path(sources[i]).replace_extension(".pdf");
        const Result check = RunProgram({"qpdf", "--check", pdf.string()}, dir_);
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        // A4 landscape (842 x 595); the picture is 842 x 561, drawn 782 x 521 from (30, 20).
        const Rendered page = Render(pdf, dir_);
        ASSERT_EQ(page.width, 211);
        ASSERT_EQ(page.height, 149);
        EXPECT_TRUE(Near(page.At(105, (20 + 130) / 4), cases[i].top));
        EXPECT_TRUE(Near(page.At(105, (20 + 390) / 4), cases[i].bottom));
        EXPECT_TRUE(Near(page.At(3, 3), {255, 255, 255})) << "the margin is paper";
    }
}

TEST_F(PictureCommand, SourceInsideTheWorkingFolderSurvives) {
    fs::create_directories(work_);
    fs::permissions(work_, fs::perms::owner_all);
    const std::string source = (work_ / "holiday.jpg").string();
    WriteJpeg(source, 64, 64, Solid(kBlue));
    const auto before = ReadBytes(source);
    const Result r = Convert({source, "-o", Path("holiday.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(source), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
    EXPECT_EQ(RunProgram({"qpdf", "--check", Path("holiday.pdf")}, dir_).exitCode, 0);
}

TEST_F(PictureCommand, InputCheckMessagesWordForWord) {
    WriteJpeg(Path("a.jpg"), 8, 8, Solid(kRed));
    std::ofstream(Path("a.pdf")) << "keep";
    const std::string missing = Path("missing.jpg");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{""}, "Picture files can't for empty\n"},
        {{missing}, missing + "Picture file does not exist\n"},
        {{Path("a.jpg"), "-o", ""}, "pdfFiles can't for empty\n"},
        {{Path("a.jpg")},
         Path("a.pdf") + " File already exists, is deleted?\nNot done: answer with --yes to allow it.\n"},
    };
    for (const auto& c : cases) {
        const Result r = Convert(c.args);
        EXPECT_EQ(r.exitCode, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadText(Path("a.pdf")), "keep");

    const Result yes = Convert({Path("a.jpg"), "--yes", "--paper", "a3"});
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    EXPECT_NE(ReadText(Path("a.pdf")).find("/MediaBox [0 0 1190 842]"), std::string::npos);
}

TEST_F(PictureCommand, BadPicturesFailClearlyAndLeaveNoTarget) {
    WriteTruncatedJpeg(Path("cut.jpg"), 400, 300, 600);
    WriteBytes(Path("zero.jpg"), {});
    std::ofstream(Path("text.jpg")) << "this is text\n";
    WriteHugeHeaderJpeg(Path("huge.jpg"), 20000, 20000);
    for (const char* name : {"cut", "zero", "text", "huge"}) {
        SCOPED_TRACE(name);
        const Result r = Convert({Path(std::string(name) + ".jpg")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(Path(std::string(name) + ".jpg")), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one clear message: " << r.err;
        EXPECT_FALSE(fs::exists(Path(std::string(name) + ".pdf")));
    }
    EXPECT_FALSE(fs::exists(work_));

    WriteJpeg(Path("dot.jpg"), 1, 1, Solid(kRed));
    const Result dot = Convert({Path("dot.jpg")});
    EXPECT_EQ(dot.exitCode, 0) << dot.err;
    EXPECT_EQ(RunProgram({"qpdf", "--check", Path("dot.pdf")}, dir_).exitCode, 0);
}

TEST_F(PictureCommand, UsageErrorsAndHelp) {
    WriteJpeg(Path("a.jpg"), 8, 8, Solid(kRed));
    for (const auto& args : std::vector<std::vector<std::string>>{{Path("a.jpg"), "--paper", "A5"}, {}}) {
        const Result r = Convert(args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Path("a.pdf")));
    const Result help = Convert({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"--paper", "A4|A3|A2", "--output", "--author", "--open", "--yes"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

} // namespace
