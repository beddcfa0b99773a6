// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the small pictures the fuzz targets start from into fuzz/seeds/<target>/:
// every format in its main variants (gray, transparent, interlaced, turned), made
// by the same fixture writers as the tests.
//
//   make-fuzz-seeds FUZZ_SEEDS_FOLDER
#include "support/PictureFormatFixtures.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace vellora::fixtures;

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::cerr << "usage: make-fuzz-seeds FUZZ_SEEDS_FOLDER\n";
        return 2;
    }
    const fs::path Root = Argv[1];
    auto In = [&](const std::string& Target, const std::string& Name) {
        fs::create_directories(Root / Target);
        return (Root / Target / Name).string();
    };
    const auto Paint = TopBottom({255, 0, 0}, {0, 0, 255});
    const int W = 12, H = 8;
    for (const char* Target : {"fuzz_picture_jpeg", "fuzz_jpeg_info"}) {
        WriteJpeg(In(Target, "colour.jpg"), W, H, Paint);
        WriteJpeg(In(Target, "gray.jpg"), W, H, Paint, {JpegKind::Gray});
        WriteJpeg(In(Target, "progressive.jpg"), W, H, Paint, {JpegKind::Progressive});
        WriteJpeg(In(Target, "cmyk.jpg"), W, H, Paint, {JpegKind::AdobeCmyk});
        WriteJpeg(In(Target, "turned.jpg"), W, H, Paint, {JpegKind::Colour, 6});
    }
    WritePngFile(In("fuzz_picture_png", "colour.png"), W, H, Paint);
    WritePngFile(In("fuzz_picture_png", "gray-alpha.png"), W, H, Paint, {.Gray = true, .LeftTransparent = true});
    WritePngFile(In("fuzz_picture_png", "interlaced.png"), W, H, Paint, {.Interlaced = true});
    WritePngFile(In("fuzz_picture_png", "turned.png"), W, H, Paint, {.Orientation = 8});
    WriteBmp(In("fuzz_picture_bmp", "colour.bmp"), W, H, Paint);
    WriteBmpFile(In("fuzz_picture_bmp", "gray.bmp"), W, H, Paint, {.Gray = true});
    WriteBmpFile(In("fuzz_picture_bmp", "alpha.bmp"), W, H, Paint, {.LeftTransparent = true});
    WriteTiff(In("fuzz_picture_tiff", "colour.tif"), W, H, Paint, {.RowsPerStrip = 3});
    WriteTiff(In("fuzz_picture_tiff", "gray.tif"), W, H, Paint, {.Gray = true});
    WriteTiff(In("fuzz_picture_tiff", "alpha-turned.tif"), W, H, Paint, {.LeftTransparent = true, .Orientation = 5});
    WriteGif(In("fuzz_picture_gif", "colour.gif"), W, H, Paint);
    WriteGif(In("fuzz_picture_gif", "interlaced-alpha.gif"), W, H, Paint,
             {.LeftTransparent = true, .Interlaced = true});
    WriteWebp(In("fuzz_picture_webp", "lossy.webp"), W, H, Paint);
    WriteWebp(In("fuzz_picture_webp", "lossless-alpha.webp"), W, H, Paint, {.LeftTransparent = true, .Lossless = true});
    WriteWebp(In("fuzz_picture_webp", "turned.webp"), W, H, Paint, {.Orientation = 6});
    WriteHeif(In("fuzz_picture_heif", "colour.heic"), W, H, Paint);
    WriteHeif(In("fuzz_picture_heif", "alpha-turned.heic"), W, H, Paint, {.LeftTransparent = true, .Orientation = 6});
    fs::create_directories(Root / "fuzz_exif_orientation");
    for (int Orientation : {1, 6}) {
        const auto Exif = TiffExif(Orientation);
        WriteBytes(In("fuzz_exif_orientation", "orientation-" + std::to_string(Orientation)), Exif);
    }
    return 0;
}
