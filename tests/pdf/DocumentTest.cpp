// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf/PdfDocument.h"
#include "support/PdfTestSupport.h"

using namespace vellora;
using namespace vellora::test;

namespace {

// A document with the fixed clock whose output for FileName goes to Path, so the
// file identifier (which hashes the name) does not depend on the test's folder.
void Redirect(TPDFDocument& Doc, const std::string& FileName, const std::string& Path) {
    Doc.SetFileName(FileName);
    // The sink ignores the name the document asks for and opens Path instead. Path is captured by
    // value because the document keeps the factory after this function has returned.
    Doc.SetSinkFactory([Path](const std::string&) { return std::make_unique<TPDFFileSink>(Path); });
    Quiet(Doc);
}

// Returns the message of the TPDFException that Action raises. The fallback text equals none of
// the expected messages, so a call that wrongly succeeds shows up as a readable mismatch.
// Exceptions of unrelated types pass through to the test.
template <typename Fn>
std::string PDFErrorOf(Fn&& Action) {
    try {
        Action();
    } catch (const TPDFException& E) {
        return E.what();
    }
    return "(no TPDFException)";
}

// Raises like a full disk once Limit bytes have passed, writing through to a real
// file until then.
class FailingSink final : public IPDFSink {
public:
    FailingSink(const std::string& Path, std::size_t Limit) : File_(Path), Left_(Limit) {}
    void Write(const char* Data, std::size_t Length) override {
        // The check comes before the subtraction, so the unsigned Left_ cannot wrap. A write that
        // does not fit is refused whole, while one of exactly Left_ bytes still passes.
        if (Length > Left_) throw EFileError("Cannot write file: No space left on device");
        Left_ -= Length;
        File_.Write(Data, Length);
    }
    void Close() override { File_.Close(); }

private:
    TPDFFileSink File_;
    std::size_t Left_;
};

} // namespace

// Pins the smallest document down to the byte, so a change in spacing, object order or numbering
// fails here. The fixed clock and the fixed name make the date and the identifier repeatable.
TEST(Document, OneEmptyPageGivesTheseExactBytes) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    Redirect(Doc, "out.pdf", Dir.File("out.pdf"));
    Doc.BeginDoc();
    Doc.EndDoc();

    // Objects appear in the order 3, 1, 4, 5, 2, 6, while the xref table lists them by number. The
    // offsets are plain byte counts: the two header lines take 10 + 7 bytes, so object 3 starts at
    // 17, and the 99 bytes of object 6 from 547 put xref at 646. Length 6 covers "q" and "Q" with
    // their line ends but not the empty line before endstream. Any edit to this text shifts the
    // later offsets.
    const std::string Expected = "%PDF-1.3\r\n"
                                 "%\xD2\xE5\xD1\xF2\r\n"
                                 "3 0 obj\r\n"
                                 "<</Creator (Vellora Converter program)\r\n"
                                 "/CreationDate (D:20261216010203)\r\n"
                                 "/Producer (Vellora Converter 2.x)\r\n"
                                 "/Author (Windows 9x/NT/2000/XP User)\r\n"
                                 "/Title (Vellora Converter)\r\n"
                                 "/Subject (None)\r\n"
                                 "/Keywords (Vellora Converter 2.0)\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "1 0 obj\r\n"
                                 "<</Type /Pages\r\n"
                                 "/Kids [\r\n"
                                 "2 0 R\r\n"
                                 "]\r\n"
                                 "/Count 1\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "4 0 obj\r\n"
                                 "<< /ProcSet [/PDF ]\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "5 0 obj\r\n"
                                 "<</Length 6\r\n"
                                 ">>\r\n"
                                 "stream\r\n"
                                 "q\r\n"
                                 "Q\r\n"
                                 "\r\n"
                                 "endstream\r\n"
                                 "endobj\r\n"
                                 "2 0 obj\r\n"
                                 "<</Type /Page\r\n"
                                 "/Parent 1 0 R\r\n"
                                 "/Resources 4 0 R\r\n"
                                 "/Contents [5 0 R]\r\n"
                                 "/MediaBox [0 0 595 842]\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "6 0 obj\r\n"
                                 "<</Type /Catalog\r\n"
                                 " /Pages 1 0 R\r\n"
                                 "/PageLayout /SinglePage\r\n"
                                 "/PageMode /UseNone\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "xref\r\n"
                                 "0 7\r\n"
                                 "0000000000 65535 f\r\n"
                                 "0000000265 00000 n\r\n"
                                 "0000000434 00000 n\r\n"
                                 "0000000017 00000 n\r\n"
                                 "0000000331 00000 n\r\n"
                                 "0000000373 00000 n\r\n"
                                 "0000000547 00000 n\r\n"
                                 "trailer\r\n"
                                 "<<\r\n"
                                 "/Size 7\r\n"
                                 "/Root 6 0 R\r\n"
                                 "/Info 3 0 R\r\n"
                                 "/ID [<ef85d9f27968e5e2ff1f77e1925fea1a><ef85d9f27968e5e2ff1f77e1925fea1a>]\r\n"
                                 ">>\r\n"
                                 "startxref\r\n"
                                 "646\r\n"
                                 "%%EOF\r\n";
    EXPECT_EQ(ReadFile(Dir.File("out.pdf")), Expected);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");
}

// Two 8 x 8 pictures made once with libjpeg: one gray, one colour.
const std::string
    GrayJpeg("\xFF\xD8\xFF\xDB\x00\x43\x00\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E\x0D\x0E\x12\x11\x10\x13\x18\x28\x1A"
             "\x18\x16\x16\x18\x31\x23\x25\x1D\x28\x3A\x33\x3D\x3C\x39\x33\x38\x37\x40\x48\x5C\x4E\x40\x44\x57"
             "\x45\x37\x38\x50\x6D\x51\x57\x5F\x62\x67\x68\x67\x3E\x4D\x71\x79\x70\x64\x78\x5C\x65\x67\x63\xFF"
             "\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00\xFF\xC4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00"
             "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\xFF\xC4\x00\x1F\x10\x00\x02\x01\x02\x07\x00\x00\x00\x00"
             "\x00\x00\x00\x00\x00\x00\x00\x01\x02\x11\x03\x04\x00\x06\x13\x21\x22\x51\x61\xFF\xDA\x00\x08\x01"
             "\x01\x00\x00\x3F\x00\x1B\x24\x4B\x1C\xB1\x72\xEE\xAA\x4D\x5A\x7A\x2A\xA5\xA2\x4B\xF1\xDB\xB8\x04"
             "\x98\xF3\x1F\xFF\xD9",
             173);
// The length is passed explicitly because the data contains zero bytes, at which a string built
// from the bare literal would end. It must equal the number of bytes in the literal, and it
// reappears as /Length 317 in the expected file.
const std::string
    RgbJpeg("\xFF\xD8\xFF\xDB\x00\x43\x00\x10\x0B\x0C\x0E\x0C\x0A\x10\x0E\x0D\x0E\x12\x11\x10\x13\x18\x28\x1A"
            "\x18\x16\x16\x18\x31\x23\x25\x1D\x28\x3A\x33\x3D\x3C\x39\x33\x38\x37\x40\x48\x5C\x4E\x40\x44\x57"
            "\x45\x37\x38\x50\x6D\x51\x57\x5F\x62\x67\x68\x67\x3E\x4D\x71\x79\x70\x64\x78\x5C\x65\x67\x63\xFF"
            "\xDB\x00\x43\x01\x11\x12\x12\x18\x15\x18\x2F\x1A\x1A\x2F\x63\x42\x38\x42\x63\x63\x63\x63\x63\x63"
            "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63"
            "\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\x63\xFF\xC0\x00\x11"
            "\x08\x00\x08\x00\x08\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01\xFF\xC4\x00\x14\x00\x01\x00\x00\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\xFF\xC4\x00\x1D\x10\x00\x02\x02\x01\x05\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x11\x00\x04\x13\x31\x91\xA1\xFF\xC4\x00\x15"
            "\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\xFF\xC4\x00\x1E\x11"
            "\x00\x02\x01\x03\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x00\x41\xB1\x11\x12"
            "\x21\x22\x91\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00\x25\x55\x8B\x4E\x61\x60\xA1"
            "\x4C\x55\x7C\x92\x76\x80\x1E\xBD\x75\x94\xE0\xEF\x12\x27\x36\xF4\xA8\x38\xA0\x02\x58\xF4\xBA\xE3"
            "\xB3\x13\x5F\xFF\xD9",
            317);

// Covers image placement, rotation, sharing of one image between pages and a landscape page, again
// down to the byte.
TEST(Document, TwoImagesOneRotatedAndASecondPageGiveTheseExactBytes) {
    TempDir Dir;
    WriteFile(Dir.File("gray.jpg"), GrayJpeg);
    WriteFile(Dir.File("rgb.jpg"), RgbJpeg);
    TPDFDocument Doc(FixedTime);
    Redirect(Doc, "images.pdf", Dir.File("images.pdf"));
    Doc.BeginDoc();
    // The long and the short form of the call both hand out consecutive indexes starting at 0.
    // These indexes are what DrawImage takes, and they become the names /Im0 and /Im1 in the file.
    ASSERT_EQ(Doc.AddImageFromFile(Dir.File("gray.jpg"), icJPEG, -1, false, -1), 0);
    ASSERT_EQ(Doc.AddImageFromFile(Dir.File("rgb.jpg")), 1);
    // The caller measures y from the top of the page and PDF measures it from the bottom, so the
    // written offset is page height minus y minus image height: 842 - 20 - 50 = 772.
    Doc.CurrentPage()->DrawImage(0, 10, 20, 100, 50, 0);
    // Here the offset is 842 - 300 - 60 = 482. The 30 degrees become a matrix of their own between
    // the move and the scaling, with cosine 0.866 and sine 0.5, which turns the picture
    // counterclockwise about its lower left corner.
    Doc.CurrentPage()->DrawImage(1, 200, 300, 80, 60, 30);
    Doc.NewPage();
    Doc.CurrentPage()->SetOrientation(1);
    // An angle this close to zero writes no rotation matrix at all. The landscape page is 842 wide
    // and 595 high, so the vertical offset is 595 - 0 - 595 = 0 and the picture fills the page.
    Doc.CurrentPage()->DrawImage(1, 0, 0, 842, 595, 0.0005L);
    Doc.EndDoc();

    // The page tree and both pages hold numbers 1 to 3, so the information object is number 4
    // although it is written first. The colour image is stored once, as object 6, and both pages
    // refer to it. Each page's resources name only the images drawn on it, and ImageB or ImageC
    // follows from whether those are gray or colour. Image data runs straight into endstream with
    // no line break between them, unlike page content.
    const std::string Expected = "%PDF-1.3\r\n"
                                 "%\xD2\xE5\xD1\xF2\r\n"
                                 "4 0 obj\r\n"
                                 "<</Creator (Vellora Converter program)\r\n"
                                 "/CreationDate (D:20261216010203)\r\n"
                                 "/Producer (Vellora Converter 2.x)\r\n"
                                 "/Author (Windows 9x/NT/2000/XP User)\r\n"
                                 "/Title (Vellora Converter)\r\n"
                                 "/Subject (None)\r\n"
                                 "/Keywords (Vellora Converter 2.0)\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "1 0 obj\r\n"
                                 "<</Type /Pages\r\n"
                                 "/Kids [\r\n"
                                 "2 0 R\r\n"
                                 "3 0 R\r\n"
                                 "]\r\n"
                                 "/Count 2\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "5 0 obj\r\n"
                                 "<</Type /XObject\r\n"
                                 "/Subtype /Image\r\n"
                                 "/ColorSpace /DeviceGray\r\n"
                                 "/BitsPerComponent 8\r\n"
                                 "/Width 8\r\n"
                                 "/Height 8\r\n"
                                 "/Filter /DCTDecode\r\n"
                                 "/Length 173\r\n"
                                 ">>\r\n"
                                 "stream\r\n" +
                                 GrayJpeg +
                                 "endstream\r\n"
                                 "endobj\r\n"
                                 "6 0 obj\r\n"
                                 "<</Type /XObject\r\n"
                                 "/Subtype /Image\r\n"
                                 "/ColorSpace /DeviceRGB\r\n"
                                 "/BitsPerComponent 8\r\n"
                                 "/Width 8\r\n"
                                 "/Height 8\r\n"
                                 "/Filter /DCTDecode\r\n"
                                 "/Length 317\r\n"
                                 ">>\r\n"
                                 "stream\r\n" +
                                 RgbJpeg +
                                 "endstream\r\n"
                                 "endobj\r\n"
                                 "7 0 obj\r\n"
                                 "<< /ProcSet [/PDF /ImageB /ImageC ]\r\n"
                                 " /XObject <<\r\n"
                                 "/Im0 5 0 R\r\n"
                                 "/Im1 6 0 R\r\n"
                                 ">>\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "8 0 obj\r\n"
                                 "<</Length 141\r\n"
                                 ">>\r\n"
                                 "stream\r\n"
                                 "q\r\n"
                                 "q\r\n"
                                 "1 0 0 1 10 772 cm\r\n"
                                 "100 0 0 50 0 0 cm\r\n"
                                 "/Im0 Do\r\n"
                                 "Q\r\n"
                                 "q\r\n"
                                 "1 0 0 1 200 482 cm\r\n"
                                 "0.866 0.5 -0.5 0.866 0 0 cm\r\n"
                                 "80 0 0 60 0 0 cm\r\n"
                                 "/Im1 Do\r\n"
                                 "Q\r\n"
                                 "Q\r\n"
                                 "\r\n"
                                 "endstream\r\n"
                                 "endobj\r\n"
                                 "2 0 obj\r\n"
                                 "<</Type /Page\r\n"
                                 "/Parent 1 0 R\r\n"
                                 "/Resources 7 0 R\r\n"
                                 "/Contents [8 0 R]\r\n"
                                 "/MediaBox [0 0 595 842]\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "9 0 obj\r\n"
                                 "<< /ProcSet [/PDF /ImageC ]\r\n"
                                 " /XObject <<\r\n"
                                 "/Im1 6 0 R\r\n"
                                 ">>\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "10 0 obj\r\n"
                                 "<</Length 57\r\n"
                                 ">>\r\n"
                                 "stream\r\n"
                                 "q\r\n"
                                 "q\r\n"
                                 "1 0 0 1 0 0 cm\r\n"
                                 "842 0 0 595 0 0 cm\r\n"
                                 "/Im1 Do\r\n"
                                 "Q\r\n"
                                 "Q\r\n"
                                 "\r\n"
                                 "endstream\r\n"
                                 "endobj\r\n"
                                 "3 0 obj\r\n"
                                 "<</Type /Page\r\n"
                                 "/Parent 1 0 R\r\n"
                                 "/Resources 9 0 R\r\n"
                                 "/Contents [10 0 R]\r\n"
                                 "/MediaBox [0 0 842 595]\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "11 0 obj\r\n"
                                 "<</Type /Catalog\r\n"
                                 " /Pages 1 0 R\r\n"
                                 "/PageLayout /SinglePage\r\n"
                                 "/PageMode /UseNone\r\n"
                                 ">>\r\n"
                                 "endobj\r\n"
                                 "xref\r\n"
                                 "0 12\r\n"
                                 "0000000000 65535 f\r\n"
                                 "0000000265 00000 n\r\n"
                                 "0000001475 00000 n\r\n"
                                 "0000001782 00000 n\r\n"
                                 "0000000017 00000 n\r\n"
                                 "0000000338 00000 n\r\n"
                                 "0000000686 00000 n\r\n"
                                 "0000001177 00000 n\r\n"
                                 "0000001277 00000 n\r\n"
                                 "0000001588 00000 n\r\n"
                                 "0000001668 00000 n\r\n"
                                 "0000001896 00000 n\r\n"
                                 "trailer\r\n"
                                 "<<\r\n"
                                 "/Size 12\r\n"
                                 "/Root 11 0 R\r\n"
                                 "/Info 4 0 R\r\n"
                                 "/ID [<544b545008f16d58b9ea4220cd70f746><544b545008f16d58b9ea4220cd70f746>]\r\n"
                                 ">>\r\n"
                                 "startxref\r\n"
                                 "1996\r\n"
                                 "%%EOF\r\n";
    const std::string Written = ReadFile(Dir.File("images.pdf"));
    EXPECT_EQ(Written, Expected);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("images.pdf")), "");

    // Each image comes out of a real reader byte for byte as it went in.
    ASSERT_EQ(RunProgram({"pdfimages", "-j", Dir.File("images.pdf"), Dir.File("x")}), 0);
    EXPECT_EQ(ReadFile(Dir.File("x-000.jpg")), GrayJpeg);
    EXPECT_EQ(ReadFile(Dir.File("x-001.jpg")), RgbJpeg);
    EXPECT_EQ(ReadFile(Dir.File("x-002.jpg")), RgbJpeg);
}

// Walks through the calls that are refused while the document is idle and then those refused while
// it is being generated. The messages are compared exactly, so each refusal must come from the
// state check and not from some later failure.
TEST(Document, LifecycleCallsOutOfTurnRaise) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("a.pdf"));
    const char* NotActivated = "Generation PDF file not activated";
    EXPECT_EQ(PDFErrorOf([&] { Doc.NewPage(); }), NotActivated);
    EXPECT_EQ(PDFErrorOf([&] { Doc.EndDoc(); }), NotActivated);
    Doc.Abort(); // harmless when idle
    // The file does not exist, yet the message is about the document's state, so the state is
    // checked before the disk is touched.
    EXPECT_EQ(PDFErrorOf([&] { Doc.AddImageFromFile(Dir.File("none.jpg")); }), NotActivated);
    int Unnumbered = 0;
    EXPECT_EQ(PDFErrorOf([&] { Doc.StartObj(Unnumbered); }), NotActivated);
    EXPECT_EQ(PDFErrorOf([&] { Doc.WriteText("x"); }), NotActivated);
    // Setting a name and the refused calls create nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("a.pdf")));

    Doc.BeginDoc();
    EXPECT_EQ(PDFErrorOf([&] { Doc.BeginDoc(); }), "Generation PDF file in progress");
    EXPECT_EQ(PDFErrorOf([&] { Doc.SetFileName(Dir.File("b.pdf")); }), "Generation PDF file in progress");
    // The refused rename must not take effect, otherwise the document would report a name other
    // than that of the file it is writing.
    EXPECT_EQ(Doc.FileName(), Dir.File("a.pdf"));
    // One past the highest number handed out so far, the smallest value that has to be rejected.
    int Beyond = Doc.ObjectCount() + 1;
    EXPECT_EQ(PDFErrorOf([&] { Doc.StartObj(Beyond); }), "Out of range");
    // The failed calls left a document that still finishes normally.
    Doc.EndDoc();
    EXPECT_FALSE(Doc.Printing());
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("a.pdf")), "");
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const TempDir& Dir) {
    std::vector<std::string> Names;
    // Directory order is unspecified, so the names are sorted below before they are compared. The
    // path converts to std::string implicitly, which works where the native path type is narrow,
    // as on POSIX.
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path())) Names.push_back(E.path().filename());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// The file is written beside the target and takes its place only when complete: an
// abandoned document leaves the old file as it was and no partial bytes anywhere.
TEST(Document, AbortingOrDroppingLeavesTheOldFileAndNothingElse) {
    TempDir Dir;
    for (bool Drop : {false, true}) {
        SCOPED_TRACE(Drop ? "dropped" : "aborted");
        WriteFile(Dir.File("a.pdf"), "the old file");
        {
            // In the second round nothing calls Abort, so the destructor at the end of this block
            // has to discard the unfinished file. The checks after the block therefore hold for
            // both ways of giving up.
            TPDFDocument Doc(FixedTime);
            Doc.SetFileName(Dir.File("a.pdf"));
            Doc.BeginDoc();
            EXPECT_EQ(ReadFile(Dir.File("a.pdf")), "the old file");
            // The two entries are the untouched target and the new file in progress. Keeping both
            // in one folder lets the finished file take over the name by a rename within one file
            // system.
            EXPECT_EQ(NamesIn(Dir).size(), 2u) << "the new file is written beside the old one";
            if (!Drop) {
                Doc.Abort();
                EXPECT_FALSE(Doc.Printing());
                EXPECT_EQ(Doc.CurrentPage(), nullptr);
            }
        }
        EXPECT_EQ(ReadFile(Dir.File("a.pdf")), "the old file");
        EXPECT_EQ(NamesIn(Dir), std::vector<std::string>{"a.pdf"});
    }
}

// A link planted at the target is replaced by the new file, never written through.
TEST(Document, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    TempDir Dir;
    WriteFile(Dir.File("elsewhere.txt"), "not ours");
    std::filesystem::create_symlink(Dir.File("elsewhere.txt"), Dir.File("a.pdf"));
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("a.pdf"));
    // Opening a.pdf itself for writing would follow the link and overwrite elsewhere.txt. Putting
    // a separately written file in its place swaps the directory entry and leaves the link's
    // destination alone.
    Doc.BeginDoc();
    Doc.EndDoc();
    EXPECT_EQ(ReadFile(Dir.File("elsewhere.txt")), "not ours");
    EXPECT_FALSE(std::filesystem::is_symlink(Dir.File("a.pdf")));
    EXPECT_EQ(ReadFile(Dir.File("a.pdf")).substr(0, 8), "%PDF-1.3");
}

// State left over from the first cycle would show up in the second file as extra pages, shifted
// object numbers or a larger xref table, so each of these is checked.
TEST(Document, TwoCyclesOnOneObjectWriteTwoIndependentFiles) {
    TempDir Dir;
    int Tick = 0;
    // Each reading of the clock gives a different millisecond. Tick is captured by reference and
    // is declared before Doc, so it outlives the clock that uses it.
    TPDFDocument Doc([&] {
        TPDFDateTime T = FixedTime();
        T.Millisecond = Tick++;
        return T;
    });
    Quiet(Doc);
    Doc.SetFileName(Dir.File("one.pdf"));
    Doc.BeginDoc();
    // BeginDoc already opens the first page, so these two calls make three in all, as /Count 3
    // confirms below.
    Doc.NewPage();
    Doc.NewPage();
    Doc.EndDoc();
    // Copied now because the next BeginDoc replaces the identifier.
    const std::string FirstID = Doc.FileID();

    Doc.SetFileName(Dir.File("two.pdf"));
    Doc.BeginDoc();
    // Numbering starts over with each file: the page tree is 1 and the first page is 2, as in a
    // new document.
    EXPECT_EQ(Doc.PagesObjNum(), 1);
    EXPECT_EQ(Doc.CurrentPage()->ObjNum(), 2);
    Doc.EndDoc();

    const std::string One = ReadFile(Dir.File("one.pdf"));
    const std::string Two = ReadFile(Dir.File("two.pdf"));
    EXPECT_NE(One.find("/Count 3\r\n"), std::string::npos);
    EXPECT_NE(Two.find("/Count 1\r\n"), std::string::npos);
    // Size counts the free entry 0 as well, so six objects give 7, just as in the one-page file
    // above. Objects carried over from the three-page file would raise it.
    EXPECT_NE(Two.find("/Size 7\r\n"), std::string::npos);
    // An MD5 digest has 16 bytes, written as 32 hexadecimal digits.
    EXPECT_EQ(Doc.FileID().size(), 32u);
    EXPECT_NE(Doc.FileID(), FirstID);
    EXPECT_NE(Two.find("/ID [<" + Doc.FileID() + "><" + Doc.FileID() + ">]"), std::string::npos);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("one.pdf")), "");
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("two.pdf")), "");
}

TEST(Document, FileIdentifierHashesNameAndTime) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    Redirect(Doc, "out.pdf", Dir.File("out.pdf"));
    // The identifier is fixed as soon as generation begins, so it can be read before EndDoc. It
    // hashes the name given to SetFileName and not the path that the sink really opens.
    Doc.BeginDoc();
    // md5("out.pdfWed 16-12-2026 01:02:03.456")
    EXPECT_EQ(Doc.FileID(), "ef85d9f27968e5e2ff1f77e1925fea1a");
    Doc.EndDoc();
}

// A font whose writer throws, standing in for any failure late in the file.
class ThrowingFont final : public TPDFFont {
public:
    void Save(TPDFDocument&) override { throw TPDFException("font failed"); }
};

// Whatever breaks EndDoc, the old target must survive, no partial file may remain and the same
// document object must be usable again. Each case fails at a different point of the writing.
TEST(Document, EndDocFailingHalfWayLeavesTheOldFile) {
    struct Case {
        const char* Name;
        std::size_t WriteLimit; // 0: no limit, a font fails instead
        bool BigImage;          // image data goes out in the middle of the file
        const char* Message;
    };
    // The limit of 20000 lets the start of the file through and stops at the picture, which is
    // larger than 64 KB. The limit of 300 is less than even a one-page file needs, whose xref
    // table alone starts at 646 in the exact-bytes test, so that case must fail without any image.
    const Case Cases[] = {
        {"disk full while writing an image", 20000, true, "Cannot write file: No space left on device"},
        {"disk full at the final flush", 300, false, "Cannot write file: No space left on device"},
        {"font writer throws", 0, false, "font failed"},
    };
    TempDir Dir;
    JpegShape Big;
    Big.Width = 640;
    Big.Height = 480;
    Big.Quality = 100;
    const std::string BigJpeg = MakeJpeg(Big);
    // A smaller picture could stay buffered until the end, and the first case would then no longer
    // fail in the middle of the file. The assertion stops the test if the encoder ever produces
    // one.
    ASSERT_GT(BigJpeg.size(), 65536u);
    WriteFile(Dir.File("big.jpg"), BigJpeg);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = Dir.File("out.pdf");
        TPDFDocument Doc(FixedTime);
        Quiet(Doc);
        // Written anew in each round, because the successful run at the end of the previous round
        // has replaced it with a real PDF.
        WriteFile(Path, "the old file");
        Doc.SetFileName(Path);
        if (C.WriteLimit)
            Doc.SetSinkFactory(
                [&](const std::string& Name) { return std::make_unique<FailingSink>(Name, C.WriteLimit); });
        Doc.BeginDoc();
        if (C.BigImage) Doc.CurrentPage()->DrawImage(Doc.AddImageFromFile(Dir.File("big.jpg")), 0, 0, 100, 100);
        if (!C.WriteLimit) Doc.Fonts().Add(std::make_unique<ThrowingFont>());
        // The cases raise different types, EFileError from the sink and TPDFException from the
        // font, so the handler takes the common base and tells them apart by message.
        try {
            Doc.EndDoc();
            ADD_FAILURE() << "EndDoc succeeded";
        } catch (const std::exception& E) {
            EXPECT_STREQ(E.what(), C.Message);
        }
        EXPECT_EQ(ReadFile(Path), "the old file");
        // Looks through the whole folder instead of for one name, so a leftover is found whatever
        // the document called it, as long as it ends in .part.
        for (const std::string& Name : NamesIn(Dir)) EXPECT_FALSE(Name.ends_with(".part")) << "partial file left";
        EXPECT_FALSE(Doc.Printing());
        // The document is idle and clean again: the next file is whole.
        Doc.SetSinkFactory([](const std::string& Name) { return std::make_unique<TPDFFileSink>(Name); });
        // The throwing font must be gone by now: if the failed run had left it in the font list,
        // this EndDoc would raise again.
        Doc.BeginDoc();
        Doc.EndDoc();
        EXPECT_EQ(QpdfProblems(Dir, Path), "");
    }
}

// The failure comes at BeginDoc, before any content is made, and has to undo whatever BeginDoc had
// already set up.
TEST(Document, TargetInAMissingFolderFailsClearlyAndStaysIdle) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    const std::string Target = Dir.File("no-such-folder/out.pdf");
    Doc.SetFileName(Target);
    try {
        Doc.BeginDoc();
        ADD_FAILURE() << "BeginDoc succeeded";
    } catch (const EFileError& E) {
        // The message quotes the target the caller asked for, not the name of the file being
        // written beside it. The rest is the system's own text for the error.
        EXPECT_STREQ(E.what(), ("Cannot create file \"" + Target + "\": No such file or directory").c_str());
    }
    EXPECT_FALSE(Doc.Printing());
    EXPECT_EQ(Doc.CurrentPage(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("no-such-folder")));
    // Beginning again proves that the failed attempt did not leave the document marked as in
    // progress. Abort then throws the new file away.
    Doc.SetFileName(Dir.File("out.pdf"));
    Doc.BeginDoc();
    Doc.Abort();
}

TEST(Document, AutoLaunchOpensTheFinishedFileAndIgnoresOpenerErrors) {
    TempDir Dir;
    const std::string Path = Dir.File("out.pdf");
    for (bool Throws : {false, true}) {
        TPDFDocument Doc(FixedTime);
        Doc.SetFileName(Path);
        std::vector<std::string> Opened;
        std::string SeenTail;
        Doc.SetShellOpener([&](const std::string& Name) {
            // The name is recorded before the exception is raised, so the check on Opened works
            // the same way in both rounds.
            Opened.push_back(Name);
            const std::string Text = ReadFile(Name);
            // The last 7 bytes are "%%EOF" and its line end, the very end of a finished file.
            // Reading them from inside the opener shows what a viewer would find at that moment.
            SeenTail = Text.substr(Text.size() - 7);
            if (Throws) throw std::runtime_error("no viewer");
        });
        // The first cycle runs with AutoLaunch at its default, which has to be off, and the second
        // with it switched on. Opened must therefore hold one entry at the end, the target path
        // itself.
        Doc.BeginDoc();
        Doc.EndDoc();
        EXPECT_TRUE(Opened.empty()) << "opened without AutoLaunch";
        Doc.SetAutoLaunch(true);
        Doc.BeginDoc();
        EXPECT_NO_THROW(Doc.EndDoc());
        ASSERT_EQ(Opened, std::vector<std::string>{Path});
        EXPECT_EQ(SeenTail, "%%EOF\r\n") << "opened before the file was complete";
    }
}

TEST(Document, InformationCatalogAndVersionFollowTheProperties) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("out.pdf"));
    // Parentheses delimit PDF strings and the backslash introduces escapes, so each gets a
    // backslash in front. The value holds a single backslash and the file two.
    Doc.DocumentInfo().SetTitle("Report (draft) \\ 1");
    // An empty value is written as an empty string. The entry is neither left out nor replaced by
    // the default "None".
    Doc.DocumentInfo().SetSubject("");
    Doc.DocumentInfo().SetAuthor("Ann\r\nBee");
    Doc.SetPageLayout(plTwoColumnLeft);
    Doc.SetPageMode(pmUseOutlines);
    // The preferences are given in one order and expected in the other below: the file uses an
    // order of its own, so equal sets give equal bytes.
    Doc.SetViewerPreferences({vpCenterWindow, vpHideMenuBar});
    Doc.SetVersion(v14);
    Doc.BeginDoc();
    Doc.EndDoc();
    const std::string Text = ReadFile(Dir.File("out.pdf"));
    // Only fragments are compared, since the exact-bytes tests already cover the layout. In the
    // author line the line break appears as the escapes \r and \n, four characters instead of two
    // control bytes.
    for (const char* Expected : {
             "%PDF-1.4\r\n",
             "/Title (Report \\(draft\\) \\\\ 1)\r\n",
             "/Subject ()\r\n",
             "/Author (Ann\\r\\nBee)\r\n",
             "<</Type /Catalog\r\n /Pages 1 0 R\r\n/PageLayout /TwoColumnLeft\r\n/ViewerPreferences <<\r\n"
             "/HideMenubar true\r\n/CenterWindow true\r\n>>\r\n/PageMode /UseOutlines\r\n>>\r\n",
         })
        EXPECT_NE(Text.find(Expected), std::string::npos) << Expected;
    // Searching backwards from position 0 can match only there, so this tests that the file starts
    // with the version line.
    EXPECT_EQ(Text.rfind("%PDF-1.4", 0), 0u);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");

    // With no preferences set, the whole dictionary disappears from the catalog instead of being
    // written empty.
    Doc.SetViewerPreferences({});
    Doc.BeginDoc();
    Doc.EndDoc();
    EXPECT_EQ(ReadFile(Dir.File("out.pdf")).find("/ViewerPreferences"), std::string::npos);
}

TEST(Document, FlateCompressionDeflatesPageContent) {
    TempDir Dir;
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("out.pdf"));
    Doc.SetCompression(ctFlate);
    Doc.BeginDoc();
    Doc.CurrentPage()->SetFillColor(1, 0.5L, 0);
    Doc.EndDoc();
    const std::string Text = ReadFile(Dir.File("out.pdf"));
    // Page content is the stream whose dictionary opens directly with its length; an image
    // dictionary opens with /Type. The search text is 10 characters long, hence the Head + 10
    // below, and the number parsing stops at the line end.
    const std::size_t Head = Text.find("<</Length ");
    ASSERT_NE(Head, std::string::npos);
    const std::size_t Length = std::stoul(Text.substr(Head + 10));
    const std::size_t Data = Text.find("stream\r\n", Head) + 8;
    EXPECT_EQ(Text.compare(Text.find("\r\n", Head) + 2, 22, "/Filter /FlateDecode\r\n"), 0);
    // Finding the line break and endstream right after Length bytes proves that /Length is the
    // compressed size and leaves out the line break that follows the data.
    EXPECT_EQ(Text.compare(Data + Length, 13, "\r\nendstream\r\n"), 0);
    // The plain content is 18 bytes, so 100 is ample. PlainSize goes in as the room available and
    // comes back as the size produced.
    std::string Plain(100, '\0');
    uLongf PlainSize = Plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(Plain.data()), &PlainSize,
                         reinterpret_cast<const Bytef*>(Text.data() + Data), Length),
              Z_OK);
    Plain.resize(PlainSize);
    EXPECT_EQ(Plain, "q\r\n1 0.5 0 rg\r\nQ\r\n");
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");
}

namespace {

// Kept apart from the sink because the document owns the sink, while the test still needs the
// results after EndDoc. Kept holds the small writes joined together, so a position in it matches
// the real file only up to the first skipped block. After the last one, Skipped has to be added.
struct SkippedOutput {
    std::string Kept;
    std::uint64_t Skipped = 0;
};

// Keeps small writes and only counts big ones, so a file of several GiB can be
// written without disk or memory.
class SkippingSink final : public IPDFSink {
public:
    static constexpr std::size_t Big = 1 << 20;
    explicit SkippingSink(SkippedOutput& Out) : FOut_(Out) {}
    void Write(const char* Data, std::size_t Length) override {
        // A write of exactly Big bytes already counts as big, which is the block size HugeFont
        // uses. Should a block arrive in smaller pieces, they would be kept instead, and the sum
        // of Kept and Skipped would still be right.
        if (Length >= Big)
            FOut_.Skipped += Length;
        else
            FOut_.Kept.append(Data, Length);
    }
    void Close() override {}

private:
    SkippedOutput& FOut_;
};

// Writes 2.25 GiB of filler when the fonts are written (after the pages, before
// the images that no page used).
class HugeFont final : public TPDFFont {
public:
    void Save(TPDFDocument& Doc) override {
        const std::string Block(SkippingSink::Big, ' ');
        // 2304 blocks of 1 MiB are 2415919104 bytes, beyond the 2147483647 that a signed 32-bit
        // offset can hold. A single block is allocated and written again and again.
        for (int I = 0; I < 2304; ++I) Doc.WriteBytes(Block.data(), Block.size());
    }
};

} // namespace

// An offset held in 32 signed bits would wrap for whatever follows the filler, so the test reads
// back the two places where such offsets are written: the image's xref entry and startxref.
TEST(Document, OffsetsPastTwoGiBStayRight) {
    TempDir Dir;
    WriteFile(Dir.File("gray.jpg"), GrayJpeg);
    // Declared before Doc, so it outlives the sink that refers to it.
    SkippedOutput Out;
    TPDFDocument Doc(FixedTime);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("big.pdf")); // never created: the sink keeps the bytes
    Doc.SetSinkFactory([&](const std::string&) { return std::make_unique<SkippingSink>(Out); });
    Doc.BeginDoc();
    Doc.AddImageFromFile(Dir.File("gray.jpg")); // used by no page: written at the very end
    Doc.Fonts().Add(std::make_unique<HugeFont>());
    Doc.EndDoc();

    // The image is the last object; its offset is every byte before it.
    const std::string& Kept = Out.Kept;
    const std::size_t ImageAt = Kept.find("7 0 obj\r\n<</Type /XObject");
    ASSERT_NE(ImageAt, std::string::npos);
    // The filler comes before the image, so the real offset is the position in Kept plus all that
    // was skipped.
    const std::uint64_t ImageOffset = ImageAt + Out.Skipped;
    EXPECT_GT(ImageOffset, 0x80000000ULL);
    // An xref entry has a fixed width with the offset padded to 10 digits. An offset of this size
    // fills all ten, and a wrapped value would not match.
    EXPECT_NE(Kept.find(IntToStrZero(static_cast<std::int64_t>(ImageOffset), 10) + " 00000 n\r\n"), std::string::npos);
    // The text "startxref" contains the same letters, but it comes after the table, so the first
    // match is the table itself. Its offset is written without padding.
    const std::size_t XRefAt = Kept.find("xref\r\n");
    EXPECT_NE(Kept.find("startxref\r\n" + std::to_string(XRefAt + Out.Skipped) + "\r\n%%EOF"), std::string::npos);
}
