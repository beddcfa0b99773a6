// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"
#include "platform/image/JpegInfo.h"
#include "support/PdfTestSupport.h"

using namespace vellora;
using namespace vellora::test;

namespace {

// Name serves both the picture and the PDF, so calls that share one folder need different names or
// the later call overwrites the files of the earlier one. The index AddImageFromFile returns goes
// straight to DrawImage, and the returned path is ready to read only because EndDoc has run.
std::string OneImagePdf(const TempDir& Dir, const std::string& Jpeg, const std::string& Name) {
    WriteFile(Dir.File(Name + ".jpg"), Jpeg);
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File(Name + ".pdf"));
    Doc.BeginDoc();
    // The box of 595 by 842 is an A4 page in points, so the picture is stretched without regard to
    // its proportions. The CMYK test relies on this cover when it samples a pixel low on the page.
    Doc.CurrentPage()->DrawImage(Doc.AddImageFromFile(Dir.File(Name + ".jpg")), 0, 0, 595, 842);
    Doc.EndDoc();
    return Dir.File(Name + ".pdf");
}

} // namespace

// Each shape is checked at three stages: what ReadJpegInfo says of the bytes, what the PDF's image
// dictionary and stream hold, and what an outside extractor gets back.
TEST(Image, EveryKindOfJpegPassesThroughUnchanged) {
    const struct {
        const char* Name;
        JpegShape Shape;
        bool Progressive;
        const char* ColourLines;
        const char* ProcSet;
    } Cases[] = {
        {"gray", {.Components = 1}, false, "/ColorSpace /DeviceGray\r\n/BitsPerComponent", "[/PDF /ImageB ]"},
        {"rgb", {.Components = 3}, false, "/ColorSpace /DeviceRGB\r\n/BitsPerComponent", "[/PDF /ImageC ]"},
        {"progressive-rgb",
         {.Components = 3, .Progressive = true},
         true,
         "/ColorSpace /DeviceRGB\r\n/Bits",
         "[/PDF /ImageC ]"},
        {"progressive-gray",
         {.Components = 1, .Progressive = true},
         true,
         "/ColorSpace /DeviceGray\r\n/Bits",
         "[/PDF /ImageB ]"},
        {"cmyk-adobe",
         {.Components = 4},
         false,
         "/ColorSpace /DeviceCMYK\r\n/Decode [1 0 1 0 1 0 1 0]\r\n/BitsPerComponent",
         "[/PDF /ImageC ]"},
        {"cmyk-plain",
         {.Components = 4, .AdobeMarker = false},
         false,
         "/ColorSpace /DeviceCMYK\r\n/BitsPerComponent",
         "[/PDF /ImageC ]"},
    };
    TempDir Dir;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The table lists only what sets a case apart; the size is added to a copy here. Width and
        // height differ so that swapping them would fail.
        JpegShape Shape = C.Shape;
        Shape.Width = 40;
        Shape.Height = 24;
        const std::string Jpeg = MakeJpeg(Shape);

        const JpegInfo Info = ReadJpegInfo(reinterpret_cast<const std::uint8_t*>(Jpeg.data()), Jpeg.size(), C.Name);
        EXPECT_EQ(Info.Width, 40);
        EXPECT_EQ(Info.Height, 24);
        EXPECT_EQ(Info.Components, Shape.Components);
        EXPECT_EQ(Info.Progressive, C.Progressive);

        const std::string Pdf = OneImagePdf(Dir, Jpeg, C.Name);
        const std::string Text = ReadFile(Pdf);
        // Each expected text runs on into the next key, so an extra line between them breaks the
        // match. That is how the plain CMYK case proves it has no /Decode array, while the Adobe
        // one must have it.
        EXPECT_NE(Text.find(C.ColourLines), std::string::npos);
        EXPECT_NE(Text.find(C.ProcSet), std::string::npos);
        // One search ties the dictionary to its data: /Length must equal the JPEG's size, and
        // exactly those bytes must stand between "stream" and "endstream", with no line break
        // added after them.
        EXPECT_NE(Text.find("/Width 40\r\n/Height 24\r\n/Filter /DCTDecode\r\n/Length " + std::to_string(Jpeg.size()) +
                            "\r\n>>\r\nstream\r\n" + Jpeg + "endstream\r\n"),
                  std::string::npos);
        EXPECT_EQ(QpdfProblems(Dir, Pdf), "");
        ASSERT_EQ(RunProgram({"pdfimages", "-all", Pdf, Dir.File(C.Name)}), 0);
        EXPECT_EQ(ReadFile(Dir.File(std::string(C.Name) + "-000.jpg")), Jpeg) << "not extracted byte for byte";
    }
}

TEST(Image, AdobeCmykIsShownWithItsInvertedValues) {
    // Adobe-marked CMYK stores 255 for "no ink": an all-255 picture must look white,
    // not black.
    TempDir Dir;
    const std::string Pdf = OneImagePdf(Dir, MakeJpeg({.Components = 4, .Fill = 255}), "cmyk");
    // At 4 dots per inch an A4 page is only about 33 by 47 pixels, which is enough to tell white
    // from black.
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "4", "-gray", Pdf, Dir.File("page")}), 0);
    const std::string Pgm = ReadFile(Dir.File("page-1.pgm"));
    ASSERT_GT(Pgm.size(), 20u);
    // A PGM ends with one byte per pixel, top row first, so a quarter of the file back from its
    // end lies about three quarters down the page. In a file of 1600 bytes that is index 1200. The
    // cast matters because 255 held in a signed char would compare as -1.
    const unsigned char Middle = static_cast<unsigned char>(Pgm[Pgm.size() - Pgm.size() / 4]);
    EXPECT_GT(Middle, 240) << "the picture came out dark";
}

// One open document is offered all the bad files in turn, so anything a refusal left behind would
// show in a later count or in the finished file.
TEST(Image, BadFilesGiveAClearErrorAndChangeNothing) {
    TempDir Dir;
    const std::string Good = MakeJpeg({});
    WriteFile(Dir.File("empty.jpg"), "");
    WriteFile(Dir.File("text.jpg"), "This is not a picture.\n");
    WriteFile(Dir.File("bitmap.jpg"), "BM\x36\x00\x00\x00");
    WriteFile(Dir.File("cut.jpg"), Good.substr(0, 30));
    // The two opening bytes alone are enough to count as a JPEG, so the error expected is a header
    // cut short, not "not a JPEG picture".
    WriteFile(Dir.File("soi-only.jpg"), "\xFF\xD8");
    // An intact header, then half the picture data: every reader would fail on the page.
    WriteFile(Dir.File("cut-after-header.jpg"),
              Good.substr(0, Good.size() - (Good.size() - Good.find("\xFF\xDA")) / 2));
    std::filesystem::create_directory(Dir.File("folder.jpg"));
    const struct {
        const char* File;
        const char* Message; // after the quoted path
    } Cases[] = {
        {"missing.jpg", ": No such file or directory"},
        {"folder.jpg", ": Is a directory"},
        {"empty.jpg", " is empty; choose a JPEG picture."},
        {"text.jpg", " is not a JPEG picture."},
        {"bitmap.jpg", " is not a JPEG picture."},
        {"cut.jpg", " is damaged: its JPEG header is cut short."},
        {"soi-only.jpg", " is damaged: its JPEG header is cut short."},
        {"cut-after-header.jpg", " is damaged: its JPEG data ends early, so the picture is incomplete."},
    };
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("out.pdf"));
    Doc.BeginDoc();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        const std::string Path = Dir.File(C.File);
        try {
            Doc.AddImageFromFile(Path);
            // Reached only if the call returned without throwing. ADD_FAILURE records the failure
            // and lets the remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& E) {
            const std::string What = E.what();
            // Path and message are searched as one string, so the error must name the file in
            // quotes directly before the reason.
            EXPECT_NE(What.find("\"" + Path + "\"" + C.Message), std::string::npos) << What;
        }
        EXPECT_EQ(Doc.Images().Count(), 0);
    }
    Doc.EndDoc();
    EXPECT_EQ(ReadFile(Dir.File("out.pdf")).find("/XObject"), std::string::npos);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");
}

// The same file added three times gets three indexes, as equal pictures are not merged. Drawing
// one index twice must not write its object twice.
TEST(Image, ImagesAreNamedByIndexAndEachWrittenOnce) {
    TempDir Dir;
    const std::string Jpeg = MakeJpeg({});
    WriteFile(Dir.File("a.jpg"), Jpeg);
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("out.pdf"));
    Doc.BeginDoc();
    EXPECT_EQ(Doc.AddImageFromFile(Dir.File("a.jpg")), 0);
    EXPECT_EQ(Doc.AddImageFromFile(Dir.File("a.jpg")), 1);
    EXPECT_EQ(Doc.AddImageFromFile(Dir.File("a.jpg")), 2);
    EXPECT_EQ(Doc.Images().Items(0)->Name, "Im0");
    EXPECT_EQ(Doc.Images().Items(1)->Name, "Im1");
    Doc.CurrentPage()->DrawImage(1, 0, 0, 10, 10);
    Doc.NewPage();
    Doc.CurrentPage()->DrawImage(1, 0, 0, 10, 10);
    Doc.CurrentPage()->DrawImage(0, 0, 0, 10, 10);
    // Image 2 is on no page and still written, after the catalog.
    Doc.EndDoc();
    const std::string Text = ReadFile(Dir.File("out.pdf"));
    std::size_t Objects = 0;
    // Starting again at At + 1 steps past the match just counted. The total is three although
    // image 1 is drawn on two pages and image 2 on none.
    for (std::size_t At = Text.find("/Subtype /Image"); At != std::string::npos;
         At = Text.find("/Subtype /Image", At + 1))
        ++Objects;
    EXPECT_EQ(Objects, 3u);
    EXPECT_LT(Text.find("/Type /Catalog"), Text.rfind("/Subtype /Image"));
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");
    // pdfimages numbers pictures by use, not by object: 000 is image 1 on the first page, 001 is
    // image 1 again and 002 is image 0.
    ASSERT_EQ(RunProgram({"pdfimages", "-j", Dir.File("out.pdf"), Dir.File("x")}), 0);
    EXPECT_EQ(ReadFile(Dir.File("x-000.jpg")), Jpeg);
    EXPECT_EQ(ReadFile(Dir.File("x-002.jpg")), Jpeg);
}

TEST(Image, OnlyPlainJpegOptionsAreAccepted) {
    TempDir Dir;
    WriteFile(Dir.File("a.jpg"), MakeJpeg({}));
    TPDFDocument Doc(FixedTime);
    Doc.SetFileName(Dir.File("out.pdf"));
    Doc.BeginDoc();
    // Each of the three calls moves one argument away from -1, false, -1, and the file itself is
    // good, so each refusal is down to that one option.
    EXPECT_THROW(Doc.AddImageFromFile(Dir.File("a.jpg"), icJPEG, 0, false, -1), TPDFException);
    EXPECT_THROW(Doc.AddImageFromFile(Dir.File("a.jpg"), icJPEG, -1, true, -1), TPDFException);
    EXPECT_THROW(Doc.AddImageFromFile(Dir.File("a.jpg"), icJPEG, -1, false, 0xFFFFFF), TPDFException);
    EXPECT_EQ(Doc.Images().Count(), 0);
    Doc.Abort();
}

TEST(Image, DamagedHeadersNeverReadOutOfBounds) {
    // Every prefix and many single-byte changes of real headers either read or fail
    // with EJpegError; the sanitizer build catches any stray read.
    std::mt19937 Random(7);
    for (const JpegShape& Shape : {JpegShape{.Components = 3, .Progressive = true}, JpegShape{.Components = 4}}) {
        const std::string Jpeg = MakeJpeg(Shape);
        // Only EJpegError is swallowed; any other exception leaves the lambda and fails the test.
        auto Read = [](const std::string& Bytes) {
            // A copy of exactly the bytes under test, so any read past them is caught.
            std::vector<std::uint8_t> Exact(Bytes.begin(), Bytes.end());
            try {
                ReadJpegInfo(Exact.data(), Exact.size(), "damaged.jpg");
            } catch (const EJpegError&) {}
        };
        // Length 0 is included, where the reader gets a size of zero and a pointer that may be
        // null.
        for (std::size_t Length = 0; Length <= std::min<std::size_t>(Jpeg.size(), 700); ++Length)
            Read(Jpeg.substr(0, Length));
        for (int I = 0; I < 3000; ++I) {
            std::string Bytes = Jpeg.substr(0, std::min<std::size_t>(Jpeg.size(), 700));
            // The fixed seed repeats the same damage on every run. The remainder keeps the index
            // inside the string, the cast keeps the low eight bits, and a fresh copy each round
            // means at most one byte differs from the real header.
            Bytes[Random() % Bytes.size()] = static_cast<char>(Random());
            Read(Bytes);
        }
    }
}
