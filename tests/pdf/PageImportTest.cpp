// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of another PDF file copied into ours as Form XObjects: small source files
// written here, read through the real reader seam, written by our document and
// read back by real readers.
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"
#include "pdf/PdfPageImporter.h"
#include "support/PdfTestSupport.h"
#include "support/SmallPdf.h"

using namespace vellora;
using namespace vellora::test;

namespace {

std::size_t Count(const std::string& Text, const std::string& Part) {
    std::size_t N = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++N;
    return N;
}

std::string Output(const TempDir& Dir, const std::vector<std::string>& Args) {
    const std::string File = Dir.File("run.txt");
    EXPECT_EQ(RunProgram(Args, File), 0) << Args[0];
    return ReadFile(File);
}

class PageImportTest : public ::testing::Test {
protected:
    // Writes Source, then our document with one page per entry of Pages: the
    // source's pages drawn each at its shown size on a page of that size.
    std::string Copy(const std::string& Source, const std::vector<int>& Pages) {
        WriteFile(Dir_.File("source.pdf"), Source);
        const auto Objects = OpenPdfObjectSource(Dir_.File("source.pdf"), "The source");
        TPDFDocument Doc([] { return FixedTime(); });
        Quiet(Doc);
        Doc.SetFileName(Dir_.File("copy.pdf"));
        Doc.SetVersion(v16);
        Doc.BeginDoc();
        TPDFPageImporter Importer(Doc, *Objects);
        for (std::size_t I = 0; I < Pages.size(); ++I) {
            const TPDFForm Form = Importer.ImportPage(Pages[I]);
            TPDFPage& Page = *Doc.CurrentPage();
            Page.SetWidth(static_cast<int>(Form.ShownWidth()));
            Page.SetHeight(static_cast<int>(Form.ShownHeight()));
            Page.DrawForm(Form, 0, 0, Form.ShownWidth(), Form.ShownHeight());
            if (I + 1 < Pages.size()) Doc.NewPage();
        }
        Doc.EndDoc();
        EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("copy.pdf")), "");
        return Dir_.File("copy.pdf");
    }

    TempDir Dir_;
};

const std::string Catalog = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string Font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

TEST_F(PageImportTest, FormObjectInOurSyntaxWithTheStreamAsStored) {
    const std::string Content = Zlib("BT /F1 12 Tf 20 40 Td (Copied) Tj ET");
    const std::string Pdf = Copy(SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                                           "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
                                           StreamObject(Content, "/Filter /FlateDecode"), Font}),
                                 {1});
    const std::string Bytes = ReadFile(Pdf);
    // Page tree 1, page 2, then the form and the font it needs, numbered as met.
    const std::string Form = "3 0 obj\r\n<</Type /XObject\r\n/Subtype /Form\r\n/BBox [0 0 200 100]\r\n"
                             "/Resources <</Font <</F1 4 0 R>>>>\r\n/Filter /FlateDecode\r\n/Length " +
                             std::to_string(Content.size()) + "\r\n>>\r\nstream\r\n" + Content +
                             "\r\nendstream\r\nendobj\r\n"
                             "4 0 obj\r\n<</BaseFont /Helvetica\r\n/Encoding /WinAnsiEncoding\r\n/Subtype /Type1\r\n"
                             "/Type /Font\r\n>>\r\nendobj\r\n";
    EXPECT_NE(Bytes.find(Form), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("/Fm3 3 0 R"), std::string::npos);
    EXPECT_NE(Bytes.find("1 0 0 1 0 0 cm\r\n/Fm3 Do\r\n"), std::string::npos);
    EXPECT_EQ(Output(Dir_, {"pdftotext", Pdf, "-"}), "Copied\n\n\f");
}

TEST_F(PageImportTest, SharedObjectsAreWrittenOnceAndThePageTreeNever) {
    // Both pages use font 7 and picture 8; page 2's resources also point back at a
    // page (as an annotation's /P would), which must not drag the source's pages in.
    const std::string Picture =
        StreamObject(std::string(12, '\x80'), "/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                                              "/ColorSpace /DeviceRGB /BitsPerComponent 8");
    const std::string Pdf = Copy(
        SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                  "/Resources << /Font << /F1 7 0 R >> /XObject << /P 8 0 R >> >> /Contents 5 0 R >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                  "/Resources << /Font << /F1 7 0 R >> /XObject << /P 8 0 R >> /Back 3 0 R >> "
                  "/Contents 6 0 R >>",
                  StreamObject("BT /F1 12 Tf 20 40 Td (First) Tj ET q 10 0 0 10 150 50 cm /P Do Q"),
                  StreamObject("BT /F1 12 Tf 20 40 Td (Second) Tj ET q 10 0 0 10 150 50 cm /P Do Q"), Font, Picture}),
        {1, 2, 1});
    const std::string Bytes = ReadFile(Pdf);
    EXPECT_EQ(Count(Bytes, "/BaseFont /Helvetica"), 1u);
    EXPECT_EQ(Count(Bytes, "/Subtype /Image"), 1u);
    // Three forms (a page copied twice is two) on our three pages, and no page of the source.
    EXPECT_EQ(Count(Bytes, "/Subtype /Form"), 3u);
    EXPECT_EQ(Count(Bytes, "/Type /Page\r\n"), 3u);
    EXPECT_EQ(Count(Bytes, "/Type /Pages"), 1u);
    EXPECT_EQ(Count(Bytes, "/Parent"), 3u);
    // Every number the cross-reference table lists is written once.
    static const std::regex Header("(^|\r\n)(\\d+) 0 obj\r\n");
    std::vector<int> Numbers;
    for (auto It = std::sregex_iterator(Bytes.begin(), Bytes.end(), Header); It != std::sregex_iterator(); ++It)
        Numbers.push_back(std::stoi((*It)[2]));
    std::sort(Numbers.begin(), Numbers.end());
    std::vector<int> Expected(Numbers.size());
    std::iota(Expected.begin(), Expected.end(), 1);
    EXPECT_EQ(Numbers, Expected);
    EXPECT_NE(Bytes.find("/Size " + std::to_string(Numbers.size() + 1) + "\r\n"), std::string::npos);
    EXPECT_EQ(Output(Dir_, {"pdftotext", Pdf, "-"}), "First\n\n\fSecond\n\n\fFirst\n\n\f");
    // One picture, drawn on three pages.
    const std::string Images = Output(Dir_, {"pdfimages", "-list", Pdf});
    static const std::regex Row(R"(\n\s+\d+\s+\d+\s+image\s.*\s(\d+)\s+0\s+\d+\s+\d+\s+12B)");
    std::vector<std::string> Ids;
    for (auto It = std::sregex_iterator(Images.begin(), Images.end(), Row); It != std::sregex_iterator(); ++It)
        Ids.push_back((*It)[1]);
    ASSERT_EQ(Ids.size(), 3u) << Images;
    EXPECT_EQ(Ids[0], Ids[1]);
    EXPECT_EQ(Ids[0], Ids[2]);
}

TEST_F(PageImportTest, ContentSplitOverStreamsIsJoined) {
    // The split falls inside a text object, as writers may split anywhere between tokens.
    const std::string Pdf = Copy(SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                                           "/Resources << /Font << /F1 6 0 R >> >> /Contents [4 0 R 5 0 R] >>",
                                           StreamObject(Zlib("BT /F1 12 Tf 20 40 Td"), "/Filter /FlateDecode"),
                                           StreamObject("(Joined) Tj ET"), Font}),
                                 {1});
    EXPECT_EQ(Output(Dir_, {"pdftotext", Pdf, "-"}), "Joined\n\n\f");
}

TEST_F(PageImportTest, WebLinksFollowThePageWhereverItIsDrawn) {
    // A 200 x 100 page turned a quarter clockwise (shown 100 wide, 200 high), with a
    // web link over its lower-left 40 x 20 and a link within the document, drawn at
    // half its size 10 points in from our page's top-left corner.
    WriteFile(Dir_.File("source.pdf"),
              SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 4 0 R "
                        "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 40 20] "
                        "/A << /S /URI /URI (https://example.com/a) >> >> "
                        "<< /Type /Annot /Subtype /Link /Rect [50 50 60 60] /Dest [3 0 R /Fit] >>] >>",
                        StreamObject("")}));
    const auto Objects = OpenPdfObjectSource(Dir_.File("source.pdf"), "The source");
    TPDFDocument Doc([] { return FixedTime(); });
    Quiet(Doc);
    Doc.SetFileName(Dir_.File("copy.pdf"));
    Doc.BeginDoc();
    TPDFPageImporter Importer(Doc, *Objects);
    const TPDFForm Form = Importer.ImportPage(1);
    Doc.CurrentPage()->DrawForm(Form, 10, 10, 50, 100);
    ASSERT_EQ(Doc.CurrentPage()->Annotations().size(), 1u);
    Doc.EndDoc();
    const std::string Bytes = ReadFile(Dir_.File("copy.pdf"));
    // Turned, the lower-left corner is the top-left: 10 wide, 20 high at half size,
    // on an A4 page (842 high).
    EXPECT_NE(Bytes.find("/Rect [10 812 20 832]"), std::string::npos) << Bytes;
    EXPECT_NE(Bytes.find("/URI (https://example.com/a)"), std::string::npos);
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("copy.pdf")), "");
}

TEST_F(PageImportTest, TurnedPagesLookAsTheSourceShowsThem) {
    // A black square in the lower-left corner of a 200 x 100 page, whose crop box
    // leaves a 10-point strip of the media box out on the left.
    for (const int Rotate : {0, 90, 180, 270, -90}) {
        SCOPED_TRACE(Rotate);
        const std::string Source =
            SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 210 100] /CropBox [10 0 210 100] /Rotate " +
                          std::to_string(Rotate) + " /Contents 4 0 R >>",
                      StreamObject("0 0 0 rg 0 0 210 100 re W n 10 0 40 40 re f")});
        const std::string Pdf = Copy(Source, {1});
        for (const std::string& File : {Dir_.File("source.pdf"), Pdf})
            ASSERT_EQ(RunProgram({"pdftoppm", "-cropbox", "-gray", "-r", "36", "-singlefile", File,
                                  Dir_.File(File == Pdf ? "ours" : "theirs")}),
                      0);
        EXPECT_TRUE(ReadFile(Dir_.File("ours.pgm")) == ReadFile(Dir_.File("theirs.pgm")));
    }
}

} // namespace
