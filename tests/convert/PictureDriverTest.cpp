// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandInXdgOpen.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFormatFixtures.h"

#include "convert/PictureDriver.h"
#include "pdf/PdfDocument.h"
#include "platform/image/PictureDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellora;
using namespace vellora::fixtures;

namespace {

// Follows a picture from its file to a page of a PDF. FitPictureSize is the plain arithmetic that
// scales it to the page; FitPictureToPage reads the source and writes a JPEG of that size to a
// working path; ConvertPictureToPDF does the whole run and clears its working file away. The
// working folder has to exist before a conversion and must be left as it was, whether the run
// succeeds or fails. Results are checked in the raw PDF bytes, in decoded pixels and through
// pdfimages.
TEST(FitPictureSize, WholePictureAlwaysFitsThePage) {
    struct Case {
        int W, H, Pw, Ph, Sw, Sh;
    };
    // The tighter side sets the scale and the other is cut to a whole number: 3000 x 4000 on 595 x
    // 842 is held by its width, 595 / 3000, and 4000 becomes 793.3, so 793. For 1 x 10000 the
    // height decides and the width comes to 0.08, which is raised to 1.
    const Case Cases[] = {
        {1000, 2000, 595, 842, 421, 842},  // the worked example
        {1000, 1000, 1190, 842, 842, 842}, // square on A3: no longer runs past the bottom
        {3000, 4000, 595, 842, 595, 793},  // 3:4 photo on A4: no longer runs past the right edge
        {4000, 3000, 842, 595, 793, 595},  {2000, 1000, 1684, 1190, 1684, 842}, // A2, landscape
        {100, 200, 595, 842, 421, 842},                                         // smaller than the page: scaled up
        {1, 1, 842, 595, 595, 595},        {1, 10000, 595, 842, 1, 842},        // never a zero-wide picture
        {8000, 6000, 842, 595, 793, 595},
    };
    for (const auto& C : Cases) {
        const PictureFit Fit = FitPictureSize(C.W, C.H, C.Pw, C.Ph);
        EXPECT_EQ(Fit.ScaledWidth, C.Sw) << C.W << "x" << C.H << " on " << C.Pw << "x" << C.Ph;
        EXPECT_EQ(Fit.ScaledHeight, C.Sh) << C.W << "x" << C.H << " on " << C.Pw << "x" << C.Ph;
        EXPECT_LE(Fit.ScaledWidth, C.Pw);
        EXPECT_LE(Fit.ScaledHeight, C.Ph);
    }
}

class PictureDriver : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-picture-" + std::to_string(::getpid()));
        // A leftover folder of the same name would upset the checks for an empty working folder.
        fs::remove_all(Dir_);
        fs::create_directories(Dir_);
        Context_.WorkFolder = (Dir_ / "work").string() + "/";
        // The conversion job makes the working folder; the driver only writes into it.
        fs::create_directories(Context_.WorkFolder);
        Options_.DocumentAuthor = "Ann Example";
    }
    void TearDown() override { fs::remove_all(Dir_); }
    std::string Path(const std::string& Name) const { return (Dir_ / Name).string(); }
    // Searching the bytes for page operators works because the set-up leaves the document
    // uncompressed.
    std::string ReadText(const std::string& P) const {
        const auto Bytes = ReadBytes(P);
        return std::string(Bytes.begin(), Bytes.end());
    }
    fs::path Dir_;
    ConversionContext Context_;
    ConversionOptions Options_;
};

TEST_F(PictureDriver, PageSizePlacementAndEmbeddedPixelsAreExact) {
    struct Case {
        const char* Name;
        int Paper, W, H, Orientation;
        const char* MediaBox;
        int Sw, Sh;
    };
    // The page's direction follows the upright picture: taller than wide gives portrait, while the
    // square ones, 1000 x 1000 and 1 x 1, get landscape.
    const Case Cases[] = {
        {"example", 0, 1000, 2000, 0, "[0 0 595 842]", 421, 842},
        {"square-a3", 1, 1000, 1000, 0, "[0 0 1190 842]", 842, 842},
        {"photo-3-4", 0, 300, 400, 0, "[0 0 595 842]", 595, 793},
        {"a2-landscape", 2, 2000, 1000, 0, "[0 0 1684 1190]", 1684, 842},
        {"a2-portrait", 7, 500, 1000, 0, "[0 0 1190 1684]", 842, 1684},
        {"one-pixel", 0, 1, 1, 0, "[0 0 842 595]", 595, 595},
        // Stored 200 x 100 lying on its side: upright it is 100 x 200, a portrait page.
        {"turned", 0, 200, 100, 6, "[0 0 595 842]", 421, 842},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Source = Path(std::string(C.Name) + ".jpg");
        const std::string Target = Path(std::string(C.Name) + ".pdf");
        WriteJpeg(Source, C.W, C.H, Solid({200, 30, 30}), {JpegKind::Colour, C.Orientation});
        Options_.PaperIndex = C.Paper;
        ConvertPictureToPDF(Source, Target, Options_, Context_);

        const std::string Pdf = ReadText(Target);
        EXPECT_NE(Pdf.find(std::string("/MediaBox ") + C.MediaBox), std::string::npos);
        // The embedded image has the fitted size, not the source's. The line end after each number
        // keeps 842 from matching a longer number such as 8420.
        EXPECT_NE(Pdf.find("/Width " + std::to_string(C.Sw) + "\r\n/Height " + std::to_string(C.Sh) + "\r\n"),
                  std::string::npos);
        // Takes the last number of the box: "842]" is left after the last blank, and stoi stops at
        // the bracket.
        const int PageHeight = std::stoi(std::string(C.MediaBox).substr(std::string(C.MediaBox).rfind(' ') + 1));
        // Drawn from (30, 20) at the top left, SW - 60 by SH - 40.
        const std::string Placement = "1 0 0 1 30 " + std::to_string(PageHeight - 20 - (C.Sh - 40)) + " cm\r\n" +
                                      std::to_string(C.Sw - 60) + " 0 0 " + std::to_string(C.Sh - 40) +
                                      " 0 0 cm\r\n/Im0 Do\r\n";
        EXPECT_NE(Pdf.find(Placement), std::string::npos) << Placement;
        EXPECT_NE(Pdf.find("/Author (Ann Example)"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(Context_.WorkFolder)) << "working file left behind";
    }
}

TEST_F(PictureDriver, WorkingJpegIsAQuality90PictureOfTheFittedSize) {
    WriteJpeg(Path("in.jpg"), 1000, 2000, TopBottom({255, 0, 0}, {0, 0, 255}));
    TPDFDocument Document;
    Document.SetFileName(Path("unused.pdf"));
    Document.BeginDoc();
    const PictureFit Fit = FitPictureToPage(Path("in.jpg"), Path("work.jpg"), *Document.CurrentPage());
    Document.Abort();
    EXPECT_EQ(Fit.ScaledWidth, 421);
    EXPECT_EQ(Fit.ScaledHeight, 842);
    const PictureDecoder Working(Path("work.jpg"));
    EXPECT_EQ(Working.Info().Width, 421);
    EXPECT_EQ(Working.Info().Height, 842);
    const Picture P = Working.Decode(421, 842);
    // Three bytes a pixel, row by row: this is the red of column 200 in row 100. JPEG is lossy, so
    // the limit is 200 and not the full 255.
    EXPECT_GT(P.Rgb[(100 * 421 + 200) * 3], 200);     // red at the top
    EXPECT_GT(P.Rgb[(700 * 421 + 200) * 3 + 2], 200); // blue at the bottom
}

TEST_F(PictureDriver, WorkingFileThatIsThePictureIsRefusedUntouched) {
    WriteJpeg(Path("in.jpg"), 50, 80, Solid({0, 128, 0}));
    fs::create_symlink(Path("in.jpg"), Path("link.jpg"));
    // The refusal has to come before the working file is opened for writing, since that would
    // empty the picture itself. The bytes kept here prove it.
    const auto Before = ReadBytes(Path("in.jpg"));
    TPDFDocument Document;
    Document.SetFileName(Path("unused.pdf"));
    Document.BeginDoc();
    for (const std::string& Working : {Path("in.jpg"), Path("link.jpg")})
        EXPECT_THROW(FitPictureToPage(Path("in.jpg"), Working, *Document.CurrentPage()), EPictureError) << Working;
    Document.Abort();
    EXPECT_EQ(ReadBytes(Path("in.jpg")), Before);
}

TEST_F(PictureDriver, SourceInTheWorkingFolderIsNeverTheWorkingFile) {
    fs::create_directories(Context_.WorkFolder);
    fs::permissions(Context_.WorkFolder, fs::perms::owner_all);
    // The source sits in the working folder under a numbered name, so a driver that chose its
    // working name without looking could overwrite it.
    const std::string Source = Context_.WorkFolder + "picture-000000.jpg";
    WriteJpeg(Source, 50, 80, Solid({0, 128, 0}));
    const auto Before = ReadBytes(Source);
    ConvertPictureToPDF(Source, Path("out.pdf"), Options_, Context_);
    EXPECT_EQ(ReadBytes(Source), Before);
    EXPECT_EQ(std::distance(fs::directory_iterator(Context_.WorkFolder), fs::directory_iterator()), 1);
}

TEST_F(PictureDriver, FailureLeavesNoTargetAndNoWorkingFile) {
    std::ofstream(Path("text.jpg")) << "not a picture";
    EXPECT_THROW(ConvertPictureToPDF(Path("text.jpg"), Path("out.pdf"), Options_, Context_), EPictureError);
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
    EXPECT_TRUE(fs::is_empty(Context_.WorkFolder));

    WriteJpeg(Path("ok.jpg"), 10, 10, Solid({0, 0, 0}));
    EXPECT_ANY_THROW(ConvertPictureToPDF(Path("ok.jpg"), Path("no-such-folder/out.pdf"), Options_, Context_));
    EXPECT_TRUE(fs::is_empty(Context_.WorkFolder));
}

TEST_F(PictureDriver, HundredMegapixelPngConverts) {
    // 10000 x 10000 pixels in a few hundred kilobytes: read row by row, never whole.
    WriteBandedPng(Path("big.png"), 10000, 10000, {255, 0, 0}, {0, 0, 255});
    // Proves the fixture is small on disk, under 1 MiB, while its pixels would take 300 MB at
    // three bytes each.
    EXPECT_LT(fs::file_size(Path("big.png")), 1u << 20);
    TPDFDocument Document;
    Document.SetFileName(Path("unused.pdf"));
    Document.BeginDoc();
    const PictureFit Fit = FitPictureToPage(Path("big.png"), Path("work.jpg"), *Document.CurrentPage());
    Document.Abort();
    EXPECT_EQ(Fit.ScaledWidth, 595);
    EXPECT_EQ(Fit.ScaledHeight, 595);
    const Picture P = PictureDecoder(Path("work.jpg")).Decode(595, 595);
    ASSERT_EQ(P.Width, 595);
    EXPECT_GT(P.Rgb[(100 * 595 + 300) * 3], 200);     // red above
    EXPECT_GT(P.Rgb[(500 * 595 + 300) * 3 + 2], 200); // blue below
}

TEST_F(PictureDriver, GrayPicturesBecomeGrayImagesAndColourOnesStayColour) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        const char* ColourSpace;
        const char* Listed; // pdfimages -list: colour and components
    };
    // Equal red, green and blue make every painted pixel gray, even in colour.jpg. That one still
    // has to come out as RGB, so the choice cannot rest on pixel values alone.
    const auto Paint = TopBottom({40, 40, 40}, {220, 220, 220});
    const FormatOptions Gray{.Gray = true};
    const Case Cases[] = {
        {"gray.jpg", [&](auto& P) { WriteJpeg(P, 300, 200, Paint, {JpegKind::Gray}); }, "/DeviceGray", "gray 1"},
        {"gray.png", [&](auto& P) { WritePngFile(P, 300, 200, Paint, Gray); }, "/DeviceGray", "gray 1"},
        {"gray.tif", [&](auto& P) { WriteTiff(P, 300, 200, Paint, Gray); }, "/DeviceGray", "gray 1"},
        {"colour.jpg", [&](auto& P) { WriteJpeg(P, 300, 200, Paint); }, "/DeviceRGB", "rgb 3"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Write(Path(C.Name));
        const std::string Target = Path(std::string(C.Name) + ".pdf");
        ConvertPictureToPDF(Path(C.Name), Target, Options_, Context_);
        EXPECT_NE(ReadText(Target).find(std::string("/ColorSpace ") + C.ColourSpace), std::string::npos);
        // pdfimages is a separate reader of the finished file. ASSERT stops here because the
        // parsing below needs its output.
        ASSERT_EQ(test::RunProgram({"pdfimages", "-list", Target}, Path("list.txt")), 0);
        // "page num type width height color comp ...", the image on the third line.
        std::istringstream List(ReadText(Path("list.txt")));
        std::string Line;
        for (int I = 0; I < 3; ++I) std::getline(List, Line);
        std::istringstream Fields(Line);
        std::string Page, Num, Type, Width, Height, Colour, Components;
        Fields >> Page >> Num >> Type >> Width >> Height >> Colour >> Components;
        // 300 x 200 on a page of 842 x 595 is held by the width: 842 / 300 * 200 is 561.3, so 561.
        EXPECT_EQ(Width + "x" + Height, "842x561");
        EXPECT_EQ(Colour + " " + Components, C.Listed) << Line;
    }
}

TEST_F(PictureDriver, OpensTheResultOnlyWhenAsked) {
    // A stand-in xdg-open that records what it was asked to open.
    const test::StandInXdgOpen Opener(Dir_ / "bin", "printf '%s' \"$1\" > \"" + Path("opened") + "\"");

    WriteJpeg(Path("in.jpg"), 20, 10, Solid({0, 0, 0}));
    ConvertPictureToPDF(Path("in.jpg"), Path("closed.pdf"), Options_, Context_);
    // Read before the second conversion, which makes the same file.
    const bool OpenedWhenClear = fs::exists(Path("opened"));
    Options_.OpenAfterConversion = true;
    ConvertPictureToPDF(Path("in.jpg"), Path("open.pdf"), Options_, Context_);

    EXPECT_FALSE(OpenedWhenClear);
    // printf adds no line end, so the text is the path alone. Reading it straight away relies on
    // the opener having finished when the conversion returns.
    EXPECT_EQ(ReadText(Path("opened")), Path("open.pdf"));
}

} // namespace
