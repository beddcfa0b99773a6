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
    fs::copy_file(OfficeFixtures + "slides7.ppt", Dir.File("deck.ppt"));           // 16:9 slides
    fs::copy_file(OfficeFixtures + "slides-square.fodp", Dir.File("square.fodp")); // 4:3 slides
    fs::copy_file(OfficeFixtures + "word-sections.doc", Dir.File("report.doc"));
    const std::vector<std::string> Stamp = {"--watermark",       "Confidential", "--watermark-font", "DejaVu Sans",
                                            "--watermark-angle", "45",           "--watermark-size", "40"};
    auto With = [&](std::vector<std::string> Args) {
        Args.insert(Args.end(), Stamp.begin(), Stamp.end());
        return Args;
    };
    // Without the text layer, links and bookmarks, Word documents and presentations
    // keep the bytes they had before there were any; by default they carry them,
    // pinned by the last cases (a deck has a bookmark for every slide). 4:3 slides
    // fill their cells as before slides kept their proportions (the hidden one
    // included, as it then was).
    const Case Cases[] = {
        {"picture", {"picture", "photo.jpg", "--paper", "A3"}, "8a53a617297eb09a914cbbbfc3120584"},
        {"slides 1 a page", With({"ppt", "deck.ppt", "--slides-per-page", "1", "--no-text-layer", "--no-links"}),
         "ed03f0b3d634cad2ac68b722c6bbfbc6"},
        {"slides 3 a page", With({"ppt", "deck.ppt", "--slides-per-page", "3", "--no-text-layer", "--no-links"}),
         "3197b51f07b65f94fc89478af8c7ef1b"},
        {"slides 9 a page", With({"ppt", "deck.ppt", "--slides-per-page", "9", "--no-text-layer", "--no-links"}),
         "e665c5747f736bc62ffd599940ba8de6"},
        {"word, text areas",
         With({"word", "report.doc", "--method", "clipboard", "--quality", "80", "--no-text-layer", "--no-links"}),
         "3c65fee402e05859ef6bf4f602daafdf"},
        {"word, whole pages", With({"word", "report.doc", "--method", "screen", "--no-text-layer", "--no-links"}),
         "4b048e5500f529713bc730b0b3daa5c2"},
        {"4:3 slides 1 a page, text layer",
         With({"ppt", "square.fodp", "--slides-per-page", "1", "--hidden-slides", "--no-links"}),
         "b00c037ff27479cf4e76896e39dc99c3"},
        {"4:3 slides 9 a page, text layer",
         With({"ppt", "square.fodp", "--slides-per-page", "9", "--hidden-slides", "--no-links"}),
         "d5c1f6d49f89ac08a75f238df2eac276"},
        {"slides 4 a page, text layer", With({"ppt", "deck.ppt", "--slides-per-page", "4"}),
         "78d91697be550ad6d873606bd532a4bd"},
        {"word, text areas, text layer", With({"word", "report.doc", "--quality", "80"}),
         "1c6c58536ff30be509930270857977ce"},
        {"word, whole pages, text layer", With({"word", "report.doc", "--method", "screen"}),
         "da71f2f7a1762f994cfc6bfb2bbb0982"},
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
