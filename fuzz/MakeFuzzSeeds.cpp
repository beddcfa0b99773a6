// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the small files the fuzz targets start from into fuzz/seeds/<target>/:
// every picture format in its main variants (gray, transparent, interlaced, turned),
// made by the same fixture writers as the tests, and small PDF files with what a
// page of another program's PDF holds (fonts, pictures, forms, shared and inherited
// resources, split content, links, a turn).
//
//   make-fuzz-seeds FUZZ_SEEDS_FOLDER
#include "support/PictureFormatFixtures.h"
#include "support/SmallPdf.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;
using namespace vellora::fixtures;
using vellora::test::SmallPdf;
using vellora::test::StreamObject;
using vellora::test::Zlib;

namespace {

// Writes the PDF seeds into Folder, creating it first. SmallPdf gets a list of object bodies, and
// the references in them count places in that list from 1: in "shared.pdf" the font is the fifth
// entry, so the pages name it "5 0 R". An object put in anywhere but at the end shifts the later
// ones, and the references to those have to be renumbered with it.
void WritePdfSeeds(const fs::path& Folder) {
    fs::create_directories(Folder);
    // The stream is a temporary, so the file is flushed and closed by the end of the statement.
    // Binary mode keeps the compressed stream bytes as they are.
    auto Write = [&](const char* Name, const std::string& Pdf) {
        std::ofstream(Folder / Name, std::ios::binary) << Pdf;
    };
    // Shared by the four files below, so the page tree has to stay second in their lists.
    const std::string Catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    // Helvetica is one of the standard PDF fonts, so the dictionary is complete without widths or
    // an embedded font program.
    const std::string Font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // The plainest case: one page with its own resources. Its content is compressed, so a reader
    // has to go through a filter before it sees an operator.
    Write("text.pdf",
          SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R"
                    " /Resources << /Font << /F1 5 0 R >> >> >>",
                    StreamObject(Zlib("BT /F1 12 Tf 20 40 Td (Copied) Tj ET"), "/Filter /FlateDecode"), Font}));
    // Two pages: resources inherited from the tree, a font and a picture both use,
    // content over two streams, a form within a form with its own group.
    Write("shared.pdf",
          SmallPdf({Catalog,
                    "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 200]"
                    " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fx 9 0 R >>"
                    " /ExtGState << /G 10 0 R >> >> >>",
                    "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
                    "<< /Type /Page /Parent 2 0 R /CropBox [10 10 290 190] /Contents [7 0 R 8 0 R]"
                    " /Group << /S /Transparency /CS /DeviceRGB >> >>",
                    Font,
                    StreamObject(Zlib(std::string(16, '\x80')),
                                 "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray"
                                 " /BitsPerComponent 8 /Filter /FlateDecode"),
                    StreamObject("q 40 0 0 40 10 10 cm /Im1 Do Q BT /F1 10 Tf 60 20 Td (A) Tj ET"),
                    StreamObject("/G gs /Fx Do"),
                    StreamObject("0 0 1 rg 0 0 20 20 re f", "/Type /XObject /Subtype /Form /BBox [0 0 20 20]"
                                                            " /Group << /S /Transparency >>"
                                                            " /Resources << /XObject << /Im 6 0 R >> >>"),
                    "<< /Type /ExtGState /ca 0.5 /BM /Multiply /SMask /None >>"}));
    // A turned page with a web link, a link to itself and a note.
    Write("turned-links.pdf",
          SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Rotate 90 /Contents 4 0 R"
                    " /Annots [5 0 R 6 0 R << /Type /Annot /Subtype /Text /Rect [0 0 5 5] /Contents (n) >>] >>",
                    StreamObject("0 0 0 RG 10 10 m 90 190 l S"),
                    "<< /Type /Annot /Subtype /Link /Rect [10 10 60 30]"
                    " /A << /S /URI /URI (https://example.org/) >> >>",
                    "<< /Type /Annot /Subtype /Link /Rect [10 50 60 70] /Dest [3 0 R /XYZ 0 200 0] >>"}));
    // Resources nested deeper than any writer nests them, and objects that refer to
    // each other in a ring.
    const std::string Empty = StreamObject("");
    // Object 5 leads to 6 through /Ring, and 6 leads back to 5 and to itself. A copier that does
    // not remember which objects it has visited would never finish, and one that recurses into
    // arrays goes down 500 levels for /Deep. The brackets balance, so it is the depth that is
    // tested and not a syntax error. The page content is empty, so the resources are reached only
    // through the page dictionary.
    Write("deep-and-cyclic.pdf",
          SmallPdf({Catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources 5 0 R >>", Empty,
                    "<< /Deep " + std::string(500, '[') + std::string(500, ']') + " /Ring 6 0 R >>",
                    "<< /Back 5 0 R /Self 6 0 R >>"}));
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::cerr << "usage: make-fuzz-seeds FUZZ_SEEDS_FOLDER\n";
        return 2;
    }
    const fs::path Root = Argv[1];
    // Creates the target's folder before handing out the path, so the writers below can be called
    // in any order.
    auto In = [&](const std::string& Target, const std::string& Name) {
        fs::create_directories(Root / Target);
        return (Root / Target / Name).string();
    };
    // One painter serves all the pictures, so the seeds differ by format and variant and not by
    // what they show.
    const auto Paint = TopBottom({255, 0, 0}, {0, 0, 255});
    // The sides differ on purpose for the turned pictures: a quarter turn makes 12 x 8 into 8 x
    // 12, while a square would hide swapped sides.
    const int W = 12, H = 8;
    // Both JPEG targets start from the same five files: one decodes the picture, the other reads
    // just its header.
    for (const char* Target : {"fuzz_picture_jpeg", "fuzz_jpeg_info"}) {
        WriteJpeg(In(Target, "colour.jpg"), W, H, Paint);
        WriteJpeg(In(Target, "gray.jpg"), W, H, Paint, {JpegKind::Gray});
        WriteJpeg(In(Target, "progressive.jpg"), W, H, Paint, {JpegKind::Progressive});
        WriteJpeg(In(Target, "cmyk.jpg"), W, H, Paint, {JpegKind::AdobeCmyk});
        // Orientation 6 means the stored picture is shown after a quarter turn clockwise.
        WriteJpeg(In(Target, "turned.jpg"), W, H, Paint, {JpegKind::Colour, 6});
    }
    WritePngFile(In("fuzz_picture_png", "colour.png"), W, H, Paint);
    // Fields left out of the braces keep their defaults. Named fields must follow the order in
    // which the options type declares them, or the call does not compile.
    WritePngFile(In("fuzz_picture_png", "gray-alpha.png"), W, H, Paint, {.Gray = true, .LeftTransparent = true});
    WritePngFile(In("fuzz_picture_png", "interlaced.png"), W, H, Paint, {.Interlaced = true});
    // Orientation 8 is the opposite quarter turn to 6, counter-clockwise.
    WritePngFile(In("fuzz_picture_png", "turned.png"), W, H, Paint, {.Orientation = 8});
    WriteBmp(In("fuzz_picture_bmp", "colour.bmp"), W, H, Paint);
    WriteBmpFile(In("fuzz_picture_bmp", "gray.bmp"), W, H, Paint, {.Gray = true});
    WriteBmpFile(In("fuzz_picture_bmp", "alpha.bmp"), W, H, Paint, {.LeftTransparent = true});
    // The 8 rows do not divide evenly by 3: the strips hold 3, 3 and 2 rows, so the short last
    // strip is covered too.
    WriteTiff(In("fuzz_picture_tiff", "colour.tif"), W, H, Paint, {.RowsPerStrip = 3});
    WriteTiff(In("fuzz_picture_tiff", "gray.tif"), W, H, Paint, {.Gray = true});
    // Orientation 5 mirrors as well as turns: rows become columns, so this seed also swaps the
    // sides.
    WriteTiff(In("fuzz_picture_tiff", "alpha-turned.tif"), W, H, Paint, {.LeftTransparent = true, .Orientation = 5});
    WriteGif(In("fuzz_picture_gif", "colour.gif"), W, H, Paint);
    // An interlaced GIF stores its rows out of order. With 8 rows they come as 0, then 4, then 2
    // and 6, then 1, 3, 5 and 7, so all four passes have something to hold.
    WriteGif(In("fuzz_picture_gif", "interlaced-alpha.gif"), W, H, Paint,
             {.LeftTransparent = true, .Interlaced = true});
    WriteWebp(In("fuzz_picture_webp", "lossy.webp"), W, H, Paint);
    WriteWebp(In("fuzz_picture_webp", "lossless-alpha.webp"), W, H, Paint, {.LeftTransparent = true, .Lossless = true});
    WriteWebp(In("fuzz_picture_webp", "turned.webp"), W, H, Paint, {.Orientation = 6});
    WriteHeif(In("fuzz_picture_heif", "colour.heic"), W, H, Paint);
    WriteHeif(In("fuzz_picture_heif", "alpha-turned.heic"), W, H, Paint, {.LeftTransparent = true, .Orientation = 6});
    // AVIF shares the HEIF container and differs in the codec, so it goes to the same target.
    WriteHeif(In("fuzz_picture_heif", "colour.avif"), W, H, Paint, {.Av1 = true});
    fs::create_directories(Root / "fuzz_exif_orientation");
    // One upright value and one that swaps the sides. The fuzz target puts the "Exif" prefix
    // before its input itself.
    for (int Orientation : {1, 6}) {
        const auto Exif = TiffExif(Orientation);
        WriteBytes(In("fuzz_exif_orientation", "orientation-" + std::to_string(Orientation)), Exif);
    }
    // This folder does not go through In; WritePdfSeeds creates it.
    WritePdfSeeds(Root / "fuzz_pdf_objects");
    return 0;
}
