// With SOURCE_DATE_EPOCH set, a conversion is reproducible: the same input gives the
// same bytes. The checksums below were taken from the converter's output and pin it,
// so a change meant to leave the output alone (a refactoring) proves it did; a change
// meant to alter the output updates them on purpose.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/Md5.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// Runs the converter in Folder with relative paths, so the file names written into
// the PDF's identifier are the same wherever the test runs.
int RunIn(const std::string& Folder, std::vector<std::string> Args) {
    Args.insert(Args.begin(), ConverterProgram);
    std::vector<std::string> Env = ChildEnvironment({"SOURCE_DATE_EPOCH=1700000000", "TMPDIR=" + Folder + "/tmp"});
    fs::create_directories(Folder + "/tmp");
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Env);
    const pid_t Child = ::fork();
    if (Child == 0) {
        if (::chdir(Folder.c_str()) != 0) ::_exit(126);
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

struct Case {
    const char* Name;
    std::vector<std::string> Args; // the target is out.pdf
    const char* Md5;
};

TEST(ReproducibleOutputTest, TheSameInputGivesTheSameBytes) {
    TempDir Dir;
    const std::string Folder = Dir.Path().string();
    fixtures::WriteJpeg(Dir.File("photo.jpg"), 640, 480, fixtures::TopBottom({200, 30, 30}, {30, 30, 200}));
    fs::copy_file(OfficeFixtures + "slides7.ppt", Dir.File("deck.ppt"));           // 16:9 slides
    fs::copy_file(OfficeFixtures + "slides-square.fodp", Dir.File("square.fodp")); // 4:3 slides
    fs::copy_file(OfficeFixtures + "word-sections.doc", Dir.File("report.doc"));
    const std::vector<std::string> Stamp = {"--watermark",       "Confidential", "--watermark-font", "DejaVu Sans",
                                            "--watermark-angle", "45",           "--watermark-size", "40"};
    auto With = [&](std::vector<std::string> Args) {
        Args.insert(Args.end(), Stamp.begin(), Stamp.end());
        return Args;
    };
    // Without the text layer, Word documents and presentations keep the bytes they
    // had before there was one; by default they carry it, pinned by the last cases.
    // 4:3 slides keep the bytes they had before slides kept their proportions (the
    // hidden one included, as it then was).
    const Case Cases[] = {
        {"picture", {"picture", "photo.jpg", "--paper", "A3"}, "8a53a617297eb09a914cbbbfc3120584"},
        {"slides 1 a page", With({"ppt", "deck.ppt", "--slides-per-page", "1", "--no-text-layer"}),
         "ed03f0b3d634cad2ac68b722c6bbfbc6"},
        {"slides 3 a page", With({"ppt", "deck.ppt", "--slides-per-page", "3", "--no-text-layer"}),
         "3197b51f07b65f94fc89478af8c7ef1b"},
        {"slides 9 a page", With({"ppt", "deck.ppt", "--slides-per-page", "9", "--no-text-layer"}),
         "e665c5747f736bc62ffd599940ba8de6"},
        {"word, text areas",
         With({"word", "report.doc", "--method", "clipboard", "--quality", "80", "--no-text-layer"}),
         "3c65fee402e05859ef6bf4f602daafdf"},
        {"word, whole pages", With({"word", "report.doc", "--method", "screen", "--no-text-layer"}),
         "4b048e5500f529713bc730b0b3daa5c2"},
        {"4:3 slides 1 a page, text layer", With({"ppt", "square.fodp", "--slides-per-page", "1", "--hidden-slides"}),
         "f005e5526cbcc35879a2ca65cfd6340a"},
        {"4:3 slides 9 a page, text layer", With({"ppt", "square.fodp", "--slides-per-page", "9", "--hidden-slides"}),
         "9b2af6c612455080cd1dabb5ce8da163"},
        {"slides 4 a page, text layer", With({"ppt", "deck.ppt", "--slides-per-page", "4"}),
         "60721b337486962d77209b7d90bb9983"},
        {"word, text areas, text layer", With({"word", "report.doc", "--quality", "80"}),
         "9546dcf9e5ca6a987b8a0dfe3427ac09"},
        {"word, whole pages, text layer", With({"word", "report.doc", "--method", "screen"}),
         "9af6e2ac326b1f09a01913b58d61ee9a"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::string> Args = C.Args;
        Args.insert(Args.end(), {"-o", "out.pdf", "--yes"});
        ASSERT_EQ(RunIn(Folder, Args), 0);
        EXPECT_EQ(MD5String(ReadFile(Dir.File("out.pdf"))), C.Md5);
    }
}

} // namespace
} // namespace vellora::test
