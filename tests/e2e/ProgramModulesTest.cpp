// The command line loads the office runtime, poppler, the big picture libraries and
// the font libraries only for the work that needs them, from its own modules, and
// finds those modules where it is installed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/PictureFormatFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

struct Pictures {
    TempDir Dir;
    std::string Jpeg = Dir.File("photo.jpg"), Tiff = Dir.File("scan.tif");
    std::string Deck = Dir.File("talk.ppt");
    Pictures() {
        fixtures::WriteJpeg(Jpeg, 64, 48, fixtures::Solid({200, 30, 30}));
        fixtures::WriteTiff(Tiff, 64, 48, fixtures::Solid({30, 30, 200}));
        fs::copy_file(OfficeFixtures + "slides1.ppt", Deck);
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
    const std::vector<std::string> Fonts = {"libvellora-fonts.so", "libfontconfig.so", "libharfbuzz.so",
                                            "libfribidi.so"};
    auto Join = [](std::initializer_list<std::vector<std::string>> Lists) {
        std::vector<std::string> All;
        for (const auto& L : Lists) All.insert(All.end(), L.begin(), L.end());
        return All;
    };
    const Case Cases[] = {
        {{"--version"}, {}, Join({Office, Formats, Fonts})},
        {{"picture", P.Jpeg, "-o", P.Dir.File("photo.pdf"), "--yes"}, {"libjpeg.so"}, Join({Office, Formats, Fonts})},
        {{"picture", P.Tiff, "-o", P.Dir.File("scan.pdf"), "--yes"}, Formats, Join({Office, Fonts})},
        // The office inherits the loader's log and maps libraries of its own, among them
        // some of the same names: only our modules tell which process loaded what.
        {{"ppt", P.Deck, "-o", P.Dir.File("talk.pdf"), "--yes", "--watermark", "Draft"},
         {"libvellora-office.so", "libvellora-fonts.so"},
         {"libvellora-pictures.so"}},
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

    // Without the font module, pictures still convert; text cannot be written.
    Modules.clear();
    for (const auto& Entry : fs::recursive_directory_iterator(Prefix))
        if (Entry.path().filename() == "libvellora-fonts.so") Modules.push_back(Entry.path());
    ASSERT_EQ(Modules.size(), 1u);
    fs::remove(Modules[0]);
    R = Convert(P.Jpeg);
    EXPECT_EQ(R.Exit, 0) << R.Err;
    ConverterRun Stamped;
    Stamped.Args = {"ppt", P.Deck, "-o", P.Dir.File("talk.pdf"), "--yes", "--watermark", "Draft"};
    Stamped.Env = {"TMPDIR=" + P.Dir.File("")};
    Stamped.Folder = P.Dir.Path().string();
    Stamped.Program = Installed;
    R = RunConverter(Stamped);
    EXPECT_NE(R.Exit, 0);
    EXPECT_NE(R.Err.find("No text can be written into the PDF file."), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("reinstall the converter"), std::string::npos) << R.Err;
    EXPECT_FALSE(fs::exists(P.Dir.File("talk.pdf")));
}

} // namespace
} // namespace vellora::test
