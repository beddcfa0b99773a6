// SPDX-License-Identifier: GPL-3.0-or-later
// The command line loads the office runtime, poppler and the big picture libraries
// only for the work that needs them, from its own modules, and finds those modules
// where it is installed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/PictureFormatFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

struct Pictures {
    TempDir Dir;
    std::string Jpeg = Dir.File("photo.jpg"), Tiff = Dir.File("scan.tif");
    Pictures() {
        fixtures::WriteJpeg(Jpeg, 64, 48, fixtures::Solid({200, 30, 30}));
        fixtures::WriteTiff(Tiff, 64, 48, fixtures::Solid({30, 30, 200}));
    }
};

TEST(ProgramModulesTest, LoadsOnlyWhatTheWorkNeeds) {
    Pictures P;
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Loaded, NotLoaded;
    };
    const std::vector<std::string> Office = {"libvellora-office.so", "libuno_cppu.so", "libpoppler"};
    const std::vector<std::string> Formats = {"libvellora-pictures.so", "libtiff.so", "libheif.so", "libwebp.so"};
    auto Both = [&] {
        std::vector<std::string> All = Office;
        All.insert(All.end(), Formats.begin(), Formats.end());
        return All;
    };
    const Case Cases[] = {
        {{"--version"}, {}, Both()},
        {{"picture", P.Jpeg, "-o", P.Dir.File("photo.pdf"), "--yes"}, {"libjpeg.so"}, Both()},
        {{"picture", P.Tiff, "-o", P.Dir.File("scan.pdf"), "--yes"}, Formats, Office},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Args[0] + (C.Args.size() > 1 ? " " + C.Args[1] : ""));
        // The dynamic loader names every library it maps, at start and when loaded later.
        ConverterRun Run;
        Run.Args = C.Args;
        Run.Env = {"LD_DEBUG=files", "TMPDIR=" + P.Dir.File("")};
        Run.Folder = P.Dir.Path().string();
        const ConverterResult R = RunConverter(Run);
        ASSERT_EQ(R.Exit, 0) << R.Err;
        // By its name when a library needs it, by its path when we load it.
        auto Loads = [&](const std::string& Name) {
            return R.Err.find("file=" + Name) != std::string::npos || R.Err.find("/" + Name) != std::string::npos;
        };
        for (const std::string& Name : C.Loaded) EXPECT_TRUE(Loads(Name)) << Name;
        for (const std::string& Name : C.NotLoaded) EXPECT_FALSE(Loads(Name)) << Name;
    }
}

TEST(ProgramModulesTest, InstalledProgramsFindTheirModulesAndSayWhenOneIsMissing) {
    Pictures P;
    const std::string Prefix = P.Dir.File("usr");
    ASSERT_EQ(RunProgram({"cmake", "--install", VELLORA_BINARY_DIR, "--prefix", Prefix}), 0);
    const std::string Installed = Prefix + "/bin/vellora-convert";
    auto Convert = [&](const std::string& Source) {
        ConverterRun Run;
        Run.Args = {"picture", Source, "-o", Source + ".pdf", "--yes"};
        Run.Env = {"TMPDIR=" + P.Dir.File("")};
        Run.Folder = P.Dir.Path().string();
        Run.Program = Installed;
        return RunConverter(Run);
    };
    ConverterResult R = Convert(P.Tiff);
    ASSERT_EQ(R.Exit, 0) << R.Err;
    EXPECT_EQ(QpdfProblems(P.Dir, P.Tiff + ".pdf"), "");

    // A module lost from the installation: the pictures that need it are refused saying
    // so, the others still convert.
    std::vector<fs::path> Modules;
    for (const auto& Entry : fs::recursive_directory_iterator(Prefix))
        if (Entry.path().filename() == "libvellora-pictures.so") Modules.push_back(Entry.path());
    ASSERT_EQ(Modules.size(), 1u);
    fs::remove(Modules[0]);
    fs::remove(P.Tiff + ".pdf");
    R = Convert(P.Tiff);
    EXPECT_NE(R.Exit, 0);
    EXPECT_NE(R.Err.find("\"" + P.Tiff + "\" cannot be read"), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("reinstall the converter"), std::string::npos) << R.Err;
    EXPECT_FALSE(fs::exists(P.Tiff + ".pdf"));
    R = Convert(P.Jpeg);
    EXPECT_EQ(R.Exit, 0) << R.Err;
}

} // namespace
} // namespace vellora::test
