// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <zlib.h>

#include "TextTestSupport.h"
#include "pdf/PdfFont.h"
#include "pdf/TrueTypeSubset.h"

namespace vellora {
namespace {

using namespace vellora::testing;

// The objects a document wrote after its catalog, where the fonts go.
std::string AfterCatalog(const std::string& File) {
    const std::size_t Catalog = File.find("/Type /Catalog");
    // The 8 skips "endobj\r\n" itself, so the text starts at the next object. It runs up to the
    // first "xref\r\n", the cross-reference table, ahead of the later "startxref".
    const std::size_t Start = File.find("endobj\r\n", Catalog) + 8;
    return File.substr(Start, File.find("xref\r\n") - Start);
}

TEST(FontWriter, StandardFontsWriteOneDictionary) {
    MemoryDocument M;
    M.Page().SetFont("Times", 1, 10);
    M.Page().TextOut(0, 0, 0, "x");
    M.Page().SetFont("Symbol", 0, 10);
    M.Page().TextOut(0, 0, 0, "x");
    M.Doc.Fonts().GetFont("Courier", 0); // selected by no page
    M.Doc.EndDoc();
    // Page tree 1, page 2, information 3, then the fonts in selection order.
    EXPECT_EQ(AfterCatalog(M.Bytes), "4 0 obj\r\n<</Type /Font\r\n/Subtype /Type1\r\n/BaseFont /Times-Bold\r\n"
                                     "/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n/LastChar 255\r\n>>\r\nendobj\r\n"
                                     "5 0 obj\r\n<</Type /Font\r\n/Subtype /Type1\r\n/BaseFont /Symbol\r\n"
                                     "/FirstChar 32\r\n/LastChar 255\r\n>>\r\nendobj\r\n");
}

TEST(FontWriter, UnreferencedFontsWriteNothing) {
    MemoryDocument M;
    M.Doc.Fonts().GetFont("DejaVu Sans", 0);
    M.Doc.EndDoc();
    EXPECT_EQ(M.Bytes.find("/FontDescriptor"), std::string::npos);
}

std::string Inflate(const std::string& Packed) {
    // The buffer is a fixed 1 MiB. Length goes in as that capacity and comes back as the real
    // size; larger data would make uncompress fail the check.
    std::string Out(1 << 20, '\0');
    uLongf Length = Out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(Out.data()), &Length, reinterpret_cast<const Bytef*>(Packed.data()),
                         Packed.size()),
              Z_OK);
    Out.resize(Length);
    return Out;
}

TEST(FontWriter, TrueTypeFontWritesFileDescriptorAndDictionary) {
    ChosenCatalogue Catalogue;
    // Puts "Arial" in the catalogue with outlines from an installed family; without the entry the
    // request would fall back to Helvetica and no font file would be written.
    Catalogue.Add("Arial", "Liberation Sans", true, false);
    MemoryDocument M;
    M.Doc.Fonts().SetCatalogue(Catalogue);
    M.Page().SetFont("Arial", 1, 12);
    M.Page().TextOut(0, 0, 0, "AB");
    M.Doc.EndDoc();
    const std::string Fonts = AfterCatalog(M.Bytes);

    // The font file: the subset of "A" and "B", deflated.
    const std::uint16_t Codes[] = {65, 66};
    std::vector<std::uint8_t> Subset;
    // Builds the expected subset with the same name, style, codes and catalogue, so the embedded
    // stream can be compared byte for byte.
    CreateFontSubset("Arial", 1, Subset, 2, Codes, Catalogue);
    // Information 3, font dictionary 4 (numbered with the page), resources 5,
    // contents 6, catalog 7; then font file 8 and descriptor 9.
    const std::string Head = "8 0 obj\r\n<</Filter /FlateDecode /Length ";
    ASSERT_EQ(Fonts.substr(0, Head.size()), Head);
    // The marker is 12 characters long, so Stream points at the first compressed byte.
    const std::size_t Stream = Fonts.find(">>\r\nstream\r\n") + 12;
    // std::stoul stops at the space after the number. The stream is then cut by this length, not
    // by a search for its end, because compressed data can contain any bytes.
    const std::size_t Length = std::stoul(Fonts.substr(Head.size()));
    EXPECT_NE(Fonts.find(" /Length1 " + std::to_string(Subset.size()) + "\r\n>>"), std::string::npos);
    EXPECT_EQ(Inflate(Fonts.substr(Stream, Length)), std::string(Subset.begin(), Subset.end()));
    EXPECT_EQ(Fonts.substr(Stream + Length, 30), "\r\nendstream\r\nendobj\r\n9 0 obj\r\n");

    // The bounding box depends on the installed font file, so it is read through the catalogue
    // instead of being written out as numbers.
    const auto Face = Catalogue.SelectFace("Arial", true, false);
    const FaceMetrics Metrics = Catalogue.ReadMetrics(*Face, {});
    const OutlineTextMetrics& O = Metrics.Outline;
    // A space cannot stand in a PDF name, so the one in "Arial Bold" is written as #20.
    const std::string Descriptor =
        "9 0 obj\r\n<</Type /FontDescriptor\r\n/Ascent 728\r\n/CapHeight 666\r\n/Descent -210\r\n/Flags 32\r\n"
        "/FontBBox [" +
        std::to_string(O.FontBoxLeft) + " " + std::to_string(O.FontBoxBottom) + " " + std::to_string(O.FontBoxRight) +
        " " + std::to_string(O.FontBoxTop) +
        "]\r\n/FontName /Arial#20Bold\r\n/ItalicAngle 0\r\n/StemV 87\r\n/FontFile2 8 0 R\r\n>>\r\nendobj\r\n";
    const std::string Dictionary =
        "4 0 obj\r\n<</Type /Font\r\n/Subtype /TrueType\r\n/BaseFont /Arial#20Bold\r\n/FirstChar 65\r\n"
        "/LastChar 66\r\n/Encoding /WinAnsiEncoding\r\n/FontDescriptor 9 0 R\r\n/Widths [722 722 ]\r\n>>\r\n"
        "endobj\r\n";
    // The dictionary follows its descriptor despite its lower number: object 4 was numbered with
    // the page but is written only at the end.
    EXPECT_EQ(Fonts.substr(Fonts.find("9 0 obj\r\n")), Descriptor + Dictionary);
}

TEST(FontWriter, WidthsBreakTheLineAfterEveryMultipleOfSixteen) {
    MemoryDocument M;
    // Listing the face, in another letter case, turns embedding off.
    M.Doc.NonEmbeddedFont() = {"liberation sans"};
    M.Page().SetFont("Liberation Sans", 0, 12);
    M.Page().TextOut(0, 0, 0, " 0");
    M.Doc.EndDoc();
    const std::string Fonts = AfterCatalog(M.Bytes);
    // No font file: the descriptor comes first and names none.
    EXPECT_EQ(Fonts.substr(0, 32), "8 0 obj\r\n<</Type /FontDescriptor");
    EXPECT_EQ(Fonts.find("/FontFile2"), std::string::npos);
    EXPECT_NE(Fonts.find("/FirstChar 32\r\n/LastChar 48\r\n"), std::string::npos);
    // Codes 33 to 47 lie inside the range but were not drawn, so they get fifteen zeros. The
    // breaks come after codes 32 and 48, the multiples of 16, and not after every sixteenth entry.
    EXPECT_NE(Fonts.find("/Widths [278 \r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 556 \r\n]\r\n"), std::string::npos) << Fonts;
}

TEST(FontWriter, EncodingAndItalicAngleFollowTheFace) {
    ChosenCatalogue Catalogue;
    // The outlines come from an ordinary text face, yet the font gets MacRomanEncoding, so it is
    // the name Wingdings that matters here.
    Catalogue.Add("Wingdings", "DejaVu Sans", false, false);
    Catalogue.Add("Slanted", "Liberation Sans", false, true);
    MemoryDocument M;
    M.Doc.Fonts().SetCatalogue(Catalogue);
    M.Page().SetFont("Wingdings", 0, 12);
    M.Page().TextOut(0, 0, 0, "a");
    M.Page().SetFont("Slanted", 2, 12);
    M.Page().TextOut(0, 0, 0, "a");
    M.Doc.EndDoc();
    const std::string Fonts = AfterCatalog(M.Bytes);
    EXPECT_NE(Fonts.find("/BaseFont /Wingdings\r\n/FirstChar 97\r\n/LastChar 97\r\n/Encoding /MacRomanEncoding"),
              std::string::npos);
    EXPECT_NE(Fonts.find("/FontName /Wingdings\r\n/ItalicAngle 0\r\n"), std::string::npos);
    // PDF measures the italic angle counterclockwise from the vertical, so a face leaning to the
    // right has a negative one.
    EXPECT_NE(Fonts.find("/FontName /Slanted#20Italic\r\n/ItalicAngle -12\r\n"), std::string::npos);
}

} // namespace
} // namespace vellora
