// SPDX-License-Identifier: GPL-3.0-or-later
// The reader seam over qpdf: values as the file holds them, references kept, and
// one clear sentence for a file that cannot be copied from.
#include <string>

#include <gtest/gtest.h>

#include "platform/pdfread/PdfObjectSource.h"
#include "support/PdfTestSupport.h"
#include "support/SmallPdf.h"

using namespace vellora;
using namespace vellora::test;

namespace {

// Objects are numbered from 1 in the order listed, so the stream is 4 and the font 5. Resources
// and Rotate stand on the page tree node and not on the page, which makes the reader look them up
// through Parent. The stream's dictionary holds an escaped name, an escaped string and a real
// number.
const std::string OnePage =
    SmallPdf({"<< /Type /Catalog /Pages 2 0 R >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 5 0 R >> >> /Rotate 450 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
              "/Group << /S /Transparency >> >>",
              StreamObject("4254204554>", "/Filter /ASCIIHexDecode /My#20Key (a\\)b) /Real -0.50"),
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});

TEST(PdfObjectSourceTest, PagesAndObjectsAsTheFileHoldsThem) {
    TempDir Dir;
    WriteFile(Dir.File("in.pdf"), OnePage);
    const auto Source = OpenPdfObjectSource(Dir.File("in.pdf"), "The file");
    EXPECT_EQ(Source->PageCount(), 1);
    EXPECT_EQ(Source->Version(), "1.6");
    const PdfSourcePage Page = Source->Page(1);
    EXPECT_EQ(Page.Box, (std::array<double, 4>{0, 0, 300, 200}));
    EXPECT_EQ(Page.Rotate, 90); // inherited, and 450 is a quarter turn
    // Resources inherited from the page tree, the font left a reference.
    const PdfValue* Fonts = Page.Resources.Find("Font");
    // An assertion that stops the test, since the next line follows the pointer.
    ASSERT_NE(Fonts, nullptr);
    const PdfValue* F1 = Fonts->Find("F1");
    ASSERT_NE(F1, nullptr);
    EXPECT_EQ(F1->Type, PdfValue::Kind::Reference);
    EXPECT_EQ(F1->Target, (PdfObjectId{5, 0}));
    EXPECT_TRUE(Page.Group.Find("S")->IsName("Transparency"));
    ASSERT_EQ(Page.Contents, (std::vector<PdfObjectId>{{4, 0}}));

    const PdfSourceObject Stream = Source->Object({4, 0});
    EXPECT_TRUE(Stream.IsStream);
    EXPECT_EQ(Stream.RawData, "4254204554>"); // as stored, its filter not undone
    // Escapes are undone in names and strings: #20 is a space, and the backslash before the
    // bracket is gone.
    EXPECT_EQ(Stream.Value.Find("My Key")->Text, "a)b");
    EXPECT_EQ(Stream.Value.Find("Real")->Type, PdfValue::Kind::Real);
    EXPECT_EQ(Source->Object({5, 0}).Value.Find("BaseFont")->Text, "Helvetica");
    // Pages count from 1, so 2 is the first number past the end of this file.
    EXPECT_THROW(Source->Page(2), EPdfSourceError);
}

// The second argument of OpenPdfObjectSource opens each sentence, so the caller decides what the
// file is called.
TEST(PdfObjectSourceTest, FilesThatCannotBeCopiedFromSaySoInOneSentence) {
    TempDir Dir;
    WriteFile(Dir.File("good.pdf"), OnePage);
    // A user password is set, so the file cannot be opened without one. The test stops if qpdf
    // fails, because the first case reads its output.
    ASSERT_EQ(RunProgram(
                  {"qpdf", "--encrypt", "user", "owner", "256", "--", Dir.File("good.pdf"), Dir.File("encrypted.pdf")}),
              0);
    std::string BadOffsets = OnePage;
    // Skips the 10 characters of the keyword and its line feed, then overwrites the start of the
    // offset. The rest of the file stays intact, so only the way to the cross-reference table is
    // wrong.
    BadOffsets.replace(BadOffsets.rfind("startxref\n") + 10, 3, "999");
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Says;
    };
    const Case Cases[] = {
        {"encrypted", ReadFile(Dir.File("encrypted.pdf")), "The export is encrypted, so its pages cannot be copied"},
        {"cut short", OnePage.substr(0, OnePage.size() / 2), "The export is damaged, so its pages cannot be copied"},
        {"wrong cross-reference offset", BadOffsets, "The export is damaged, so its pages cannot be copied"},
        {"not a PDF", "PK\x03\x04 a zip file", "The export is damaged, so its pages cannot be copied"},
        {"empty", "", "The export is damaged, so its pages cannot be copied"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        WriteFile(Dir.File("in.pdf"), C.Bytes);
        try {
            const auto Source = OpenPdfObjectSource(Dir.File("in.pdf"), "The export");
            // A fault may show on opening or only when a page is read, so both happen inside the
            // try.
            for (int I = 1; I <= Source->PageCount(); ++I) Source->Page(I);
            ADD_FAILURE() << "read without complaint";
        } catch (const EPdfSourceError& E) {
            // Compared whole, so no further detail from the reader may slip into the sentence.
            EXPECT_EQ(std::string(E.what()), C.Says);
        }
    }
}

// Decoding is bounded: a few stored bytes may unpack to gigabytes.
TEST(PdfObjectSourceTest, StreamsDecodeWithinTheirBound) {
    TempDir Dir;
    // 3 MiB of one repeated character, deflated twice below, so the stored stream is tiny beside
    // what it unpacks to.
    const std::string Zeros(3u << 20, '0');
    WriteFile(Dir.File("in.pdf"),
              SmallPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents [4 0 R 5 0 R 6 0 R] >>",
                        StreamObject(Zlib(Zlib(Zeros)), "/Filter [/FlateDecode /FlateDecode]"),
                        StreamObject("4254204554>", "/Filter /ASCIIHexDecode"),
                        StreamObject("not deflated", "/Filter /FlateDecode")}));
    const auto Source = OpenPdfObjectSource(Dir.File("in.pdf"), "The export");
    // The ten hex digits decode to five bytes. A bound equal to the decoded size is still enough.
    EXPECT_EQ(Source->DecodedStream({5, 0}, 5), "BT ET");
    // Both filters have to be undone, one after the other, to get the text back.
    EXPECT_EQ(Source->DecodedStream({4, 0}, Zeros.size()), Zeros);
    // One bound is a single byte short of the 5 needed; the other allows 1 MiB of the 3.
    const std::pair<PdfObjectId, std::size_t> Refused[] = {{{5, 0}, 4}, {{4, 0}, 1u << 20}};
    for (const auto& [Id, Bound] : Refused) {
        SCOPED_TRACE(Bound);
        try {
            Source->DecodedStream(Id, Bound);
            ADD_FAILURE() << "decoded past its bound";
        } catch (const EPdfSourceError& E) {
            // Only the part of the message before the limit is compared, so the same check serves
            // both bounds.
            EXPECT_NE(std::string(E.what()).find("The export holds a page whose drawing unpacks to more than"),
                      std::string::npos)
                << E.what();
        }
    }
    // Object 6 names a filter its bytes do not fit. That has to raise the same exception type, not
    // yield empty or partial data.
    EXPECT_THROW(Source->DecodedStream({6, 0}, 1u << 20), EPdfSourceError);
}

} // namespace
