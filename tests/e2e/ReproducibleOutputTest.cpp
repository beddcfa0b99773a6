// SPDX-License-Identifier: GPL-3.0-or-later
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
    fs::copy_file(OfficeFixtures + "slides7.ppt", Dir.File("deck.ppt"));
    fs::copy_file(OfficeFixtures + "word-sections.doc", Dir.File("report.doc"));
    const std::vector<std::string> Stamp = {"--watermark",       "Confidential", "--watermark-font", "DejaVu Sans",
                                            "--watermark-angle", "45",           "--watermark-size", "40"};
    auto With = [&](std::vector<std::string> Args) {
        Args.insert(Args.end(), Stamp.begin(), Stamp.end());
        return Args;
    };
    // Without the text layer, Word documents and presentations keep the bytes they
    // had before there was one; by default they carry it, pinned by the last cases.
    const Case Cases[] = {
        {"picture", {"picture", "photo.jpg", "--paper", "A3"}, "8a53a617297eb09a914cbbbfc3120584"},
        {"slides 1 a page", With({"ppt", "deck.ppt", "--slides-per-page", "1", "--no-text-layer"}),
         "29524a60204fd53249fb3c1147d67e24"},
        {"slides 3 a page", With({"ppt", "deck.ppt", "--slides-per-page", "3", "--no-text-layer"}),
         "cf547f0b0efe527ff3f942e08a17f5fd"},
        {"slides 9 a page", With({"ppt", "deck.ppt", "--slides-per-page", "9", "--no-text-layer"}),
         "638645613b651ddbdefdec1b795712ef"},
        {"word, text areas",
         With({"word", "report.doc", "--method", "clipboard", "--quality", "80", "--no-text-layer"}),
         "aca0c38b1fd660d696d6d66358884ae8"},
        {"word, whole pages", With({"word", "report.doc", "--method", "screen", "--no-text-layer"}),
         "4b048e5500f529713bc730b0b3daa5c2"},
        {"slides 4 a page, text layer", With({"ppt", "deck.ppt", "--slides-per-page", "4"}),
         "ffb68ffc3615ea844a9ec25b3c78b191"},
        {"word, text areas, text layer", With({"word", "report.doc", "--quality", "80"}),
         "43eadcc54c759c161cf2ab0876184228"},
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
