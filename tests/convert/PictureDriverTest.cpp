#include "../platform/PictureFixtures.h"
#include "StandInXdgOpen.h"

#include "convert/PictureDriver.h"
#include "pdf/PdfDocument.h"
#include "platform/image/PictureDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellora;
using namespace vellora::fixtures;

namespace {

TEST(FitPictureSize, WholePictureAlwaysFitsThePage) {
    struct Case {
        int w, h, pw, ph, sw, sh;
    };
    const Case cases[] = {
        {1000, 2000, 595, 842, 421, 842},   // the worked example
        {1000, 1000, 1190, 842, 842, 842},  // square on A3: no longer runs past the bottom
        {3000, 4000, 595, 842, 595, 793},   // 3:4 photo on A4: no longer runs past the right edge
        {4000, 3000, 842, 595, 793, 595},
        {2000, 1000, 1684, 1190, 1684, 842}, // A2, landscape
        {100, 200, 595, 842, 421, 842},     // smaller than the page: scaled up
        {1, 1, 842, 595, 595, 595},
        {1, 10000, 595, 842, 1, 842},       // never a zero-wide picture
        {8000, 6000, 842, 595, 793, 595},
    };
    for (const auto& c : cases) {
        const PictureFit fit = FitPictureSize(c.w, c.h, c.pw, c.ph);
        EXPECT_EQ(fit.ScaledWidth, c.sw) << c.w << "x" << c.h << " on " << c.pw << "x" << c.ph;
        EXPECT_EQ(fit.ScaledHeight, c.sh) << c.w << "x" << c.h << " on " << c.pw << "x" << c.ph;
        EXPECT_LE(fit.ScaledWidth, c.pw);
        EXPECT_LE(fit.ScaledHeight, c.ph);
    }
}

class PictureDriver : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellora-picture-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        context_.WorkFolder = (dir_ / "work").string() + "/";
        context_.DocumentAuthor = "Ann Example";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
    std::string ReadText(const std::string& P) const {
        const auto bytes = ReadBytes(P);
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path dir_;
    ConversionContext context_;
};

TEST_F(PictureDriver, PageSizePlacementAndEmbeddedPixelsAreExact) {
    struct Case {
        const char* name;
        int paper, w, h, orientation;
        const char* mediaBox;
        int sw, sh;
    };
    const Case cases[] = {
        {"example", 0, 1000, 2000, 0, "[0 0 595 842]", 421, 842},
        {"square-a3", 1, 1000, 1000, 0, "[0 0 1190 842]", 842, 842},
        {"photo-3-4", 0, 300, 400, 0, "[0 0 595 842]", 595, 793},
        {"a2-landscape", 2, 2000, 1000, 0, "[0 0 1684 1190]", 1684, 842},
        {"a2-portrait", 7, 500, 1000, 0, "[0 0 1190 1684]", 842, 1684},
        {"one-pixel", 0, 1, 1, 0, "[0 0 842 595]", 595, 595},
        // Stored 200 x 100 lying on its side: upright it is 100 x 200, a portrait page.
        {"turned", 0, 200, 100, 6, "[0 0 595 842]", 421, 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Path(std::string(c.name) + ".jpg");
        const std::string target = Path(std::string(c.name) + ".pdf");
        WriteJpeg(source, c.w, c.h, Solid({200, 30, 30}), {JpegKind::Colour, c.orientation});
        ConvertPictureToPDF(c.paper, source, target, context_);

        const std::string pdf = ReadText(target);
        EXPECT_NE(pdf.find(std::string("/MediaBox ") + c.mediaBox), std::string::npos);
        EXPECT_NE(pdf.find("/Width " + std::to_string(c.sw) + "\r\n/Height " + std::to_string(c.sh) + "\r\n"),
                  std::string::npos);
        const int pageHeight = std::stoi(std::string(c.mediaBox).substr(std::string(c.mediaBox).rfind(' ') + 1));
        // Drawn from (30, 20) at the top left, SW - 60 by SH - 40.
        const std::string placement = "1 0 0 1 30 " + std::to_string(pageHeight - 20 - (c.sh - 40)) + " cm\r\n" +
                                      std::to_string(c.sw - 60) + " 0 0 " + std::to_string(c.sh - 40) +
                                      " 0 0 cm\r\n/Im0 Do\r\n";
        EXPECT_NE(pdf.find(placement), std::string::npos) << placement;
        EXPECT_NE(pdf.find("/Author (Ann Example)"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(context_.WorkFolder)) << "working file left behind";
    }
}

TEST_F(PictureDriver, WorkingJpegIsAQuality90PictureOfTheFittedSize) {
    WriteJpeg(Path("in.jpg"), 1000, 2000, TopBottom({255, 0, 0}, {0, 0, 255}));
    TPDFDocument document;
    document.SetFileName(Path("unused.pdf"));
    document.BeginDoc();
    const PictureFit fit = FitPictureToPage(Path("in.jpg"), Path("work.jpg"), *document.CurrentPage());
    document.Abort();
    EXPECT_EQ(fit.ScaledWidth, 421);
    EXPECT_EQ(fit.ScaledHeight, 842);
    const PictureDecoder working(Path("work.jpg"));
    EXPECT_EQ(working.Info().Width, 421);
    EXPECT_EQ(working.Info().Height, 842);
    const Picture p = working.Decode(421, 842);
    EXPECT_GT(p.Rgb[(100 * 421 + 200) * 3], 200);      // red at the top
    EXPECT_GT(p.Rgb[(700 * 421 + 200) * 3 + 2], 200);  // blue at the bottom
}

TEST_F(PictureDriver, WorkingFileThatIsThePictureIsRefusedUntouched) {
    WriteJpeg(Path("in.jpg"), 50, 80, Solid({0, 128, 0}));
    fs::create_symlink(Path("in.jpg"), Path("link.jpg"));
    const auto before = ReadBytes(Path("in.jpg"));
    TPDFDocument document;
    document.SetFileName(Path("unused.pdf"));
    document.BeginDoc();
    for (const std::string& working : {Path("in.jpg"), Path("link.jpg")})
        EXPECT_THROW(FitPictureToPage(Path("in.jpg"), working, *document.CurrentPage()), EPictureError) << working;
    document.Abort();
    EXPECT_EQ(ReadBytes(Path("in.jpg")), before);
}

TEST_F(PictureDriver, SourceInTheWorkingFolderIsNeverTheWorkingFile) {
    fs::create_directories(context_.WorkFolder);
    fs::permissions(context_.WorkFolder, fs::perms::owner_all);
    const std::string source = context_.WorkFolder + "picture-000000.jpg";
    WriteJpeg(source, 50, 80, Solid({0, 128, 0}));
    const auto before = ReadBytes(source);
    ConvertPictureToPDF(0, source, Path("out.pdf"), context_);
    EXPECT_EQ(ReadBytes(source), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(context_.WorkFolder), fs::directory_iterator()), 1);
}

TEST_F(PictureDriver, FailureLeavesNoTargetAndNoWorkingFile) {
    std::ofstream(Path("text.jpg")) << "not a picture";
    EXPECT_THROW(ConvertPictureToPDF(0, Path("text.jpg"), Path("out.pdf"), context_), EPictureError);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    EXPECT_TRUE(fs::is_empty(context_.WorkFolder));

    WriteJpeg(Path("ok.jpg"), 10, 10, Solid({0, 0, 0}));
    EXPECT_ANY_THROW(ConvertPictureToPDF(0, Path("ok.jpg"), Path("no-such-folder/out.pdf"), context_));
    EXPECT_TRUE(fs::is_empty(context_.WorkFolder));
}

TEST_F(PictureDriver, OpensTheResultOnlyWhenAsked) {
    // A stand-in xdg-open that records what it was asked to open.
    const test::StandInXdgOpen opener(dir_ / "bin", "printf '%s' \"$1\" > \"" + Path("opened") + "\"");

    WriteJpeg(Path("in.jpg"), 20, 10, Solid({0, 0, 0}));
    ConvertPictureToPDF(0, Path("in.jpg"), Path("closed.pdf"), context_);
    const bool openedWhenClear = fs::exists(Path("opened"));
    context_.OpenAfterConversion = true;
    ConvertPictureToPDF(0, Path("in.jpg"), Path("open.pdf"), context_);

    EXPECT_FALSE(openedWhenClear);
    EXPECT_EQ(ReadText(Path("opened")), Path("open.pdf"));
}

} // namespace
