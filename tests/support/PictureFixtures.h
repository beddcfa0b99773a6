// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures made by the tests themselves: small JPEG (colour, grayscale, progressive,
// CMYK, with an EXIF orientation), PNG and BMP files of known colours.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>
#include <stb/stb_image_write.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellora::fixtures {

struct Rgb {
    std::uint8_t r, g, b;
};

// Colour of pixel (X, Y) of a picture of Width × Height.
using Painter = std::function<Rgb(int X, int Y, int Width, int Height)>;

inline Painter Solid(Rgb C) {
    return [C](int, int, int, int) { return C; };
}

// Upper half one colour, lower half another.
inline Painter TopBottom(Rgb Top, Rgb Bottom) {
    return [=](int, int Y, int, int Height) { return Y < Height / 2 ? Top : Bottom; };
}

// Left half one colour, right half another.
inline Painter LeftRight(Rgb Left, Rgb Right) {
    return [=](int X, int, int Width, int) { return X < Width / 2 ? Left : Right; };
}

enum class JpegKind { Colour, Gray, Progressive, AdobeCmyk };

struct JpegOptions {
    JpegKind Kind = JpegKind::Colour;
    int Orientation = 0; // EXIF orientation written when 1..8
    int Quality = 95;
};

inline std::vector<std::uint8_t> ExifWithOrientation(int Orientation) {
    // "Exif\0\0", a big-endian TIFF header and one IFD entry: tag 0x0112, SHORT, 1.
    return {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
            8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, static_cast<std::uint8_t>(Orientation),
            0,   0,   0,   0,    0,    0};
}

inline void WriteJpeg(const std::string& Path, int W, int H, const Painter& Paint, JpegOptions Options = {}) {
    std::FILE* Out = std::fopen(Path.c_str(), "wb");
    if (!Out) throw std::runtime_error("cannot write " + Path);
    jpeg_compress_struct Info;
    jpeg_error_mgr Errors;
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&Info);
    jpeg_stdio_dest(&Info, Out);
    Info.image_width = static_cast<JDIMENSION>(W);
    Info.image_height = static_cast<JDIMENSION>(H);
    const bool Gray = Options.Kind == JpegKind::Gray;
    const bool Cmyk = Options.Kind == JpegKind::AdobeCmyk;
    Info.input_components = Gray ? 1 : Cmyk ? 4 : 3;
    Info.in_color_space = Gray ? JCS_GRAYSCALE : Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Options.Quality, TRUE);
    if (Options.Kind == JpegKind::Progressive) jpeg_simple_progression(&Info);
    jpeg_start_compress(&Info, TRUE);
    if (Options.Orientation >= 1 && Options.Orientation <= 8) {
        const auto Exif = ExifWithOrientation(Options.Orientation);
        jpeg_write_marker(&Info, JPEG_APP0 + 1, Exif.data(), static_cast<unsigned>(Exif.size()));
    }
    std::vector<JSAMPLE> Row(static_cast<std::size_t>(W) * Info.input_components);
    for (int Y = 0; Y < H; ++Y) {
        for (int X = 0; X < W; ++X) {
            const Rgb P = Paint(X, Y, W, H);
            if (Gray) {
                Row[X] = static_cast<JSAMPLE>((P.r * 299 + P.g * 587 + P.b * 114) / 1000);
            } else if (Cmyk) {
                // Adobe's convention, which libjpeg writes with its marker: inverted inks.
                Row[X * 4 + 0] = P.r;
                Row[X * 4 + 1] = P.g;
                Row[X * 4 + 2] = P.b;
                Row[X * 4 + 3] = 255;
            } else {
                Row[X * 3 + 0] = P.r;
                Row[X * 3 + 1] = P.g;
                Row[X * 3 + 2] = P.b;
            }
        }
        JSAMPROW RowPointer = Row.data();
        jpeg_write_scanlines(&Info, &RowPointer, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    std::fclose(Out);
}

inline std::vector<std::uint8_t> Pixels(int W, int H, int Channels, const Painter& Paint) {
    std::vector<std::uint8_t> Data(static_cast<std::size_t>(W) * H * Channels);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Rgb P = Paint(X, Y, W, H);
            std::uint8_t* Pixel = &Data[(static_cast<std::size_t>(Y) * W + X) * Channels];
            Pixel[0] = P.r;
            Pixel[1] = P.g;
            Pixel[2] = P.b;
            if (Channels == 4) Pixel[3] = 255;
        }
    return Data;
}

inline void WritePng(const std::string& Path, int W, int H, const Painter& Paint) {
    const auto Data = Pixels(W, H, 3, Paint);
    if (!stbi_write_png(Path.c_str(), W, H, 3, Data.data(), W * 3)) throw std::runtime_error("cannot write " + Path);
}

// A PNG whose left half is fully transparent (its colour channels black).
inline void WriteHalfTransparentPng(const std::string& Path, int W, int H, Rgb Right) {
    auto Data = Pixels(W, H, 4, Solid(Right));
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W / 2; ++X) {
            std::uint8_t* Pixel = &Data[(static_cast<std::size_t>(Y) * W + X) * 4];
            Pixel[0] = Pixel[1] = Pixel[2] = Pixel[3] = 0;
        }
    if (!stbi_write_png(Path.c_str(), W, H, 4, Data.data(), W * 4)) throw std::runtime_error("cannot write " + Path);
}

inline void WriteBmp(const std::string& Path, int W, int H, const Painter& Paint) {
    const auto Data = Pixels(W, H, 3, Paint);
    if (!stbi_write_bmp(Path.c_str(), W, H, 3, Data.data())) throw std::runtime_error("cannot write " + Path);
}

inline void WriteBytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The first Keep bytes of a JPEG of W × H: a valid header with its data cut short.
inline void WriteTruncatedJpeg(const std::string& Path, int W, int H, std::size_t Keep) {
    WriteJpeg(Path, W, H, LeftRight({255, 0, 0}, {0, 0, 255}), {JpegKind::Colour, 0, 95});
    auto Bytes = ReadBytes(Path);
    if (Keep < Bytes.size()) Bytes.resize(Keep);
    WriteBytes(Path, Bytes);
}

// A JPEG header claiming Width × Height, followed by a few bytes of scan data.
inline void WriteHugeHeaderJpeg(const std::string& Path, int Width, int Height) {
    WriteJpeg(Path, 16, 16, Solid({128, 128, 128}), {JpegKind::Gray, 0, 95});
    auto Bytes = ReadBytes(Path);
    // Patch the frame header (SOF0: FF C0, length, precision, height, width).
    for (std::size_t I = 0; I + 8 < Bytes.size(); ++I) {
        if (Bytes[I] == 0xFF && Bytes[I + 1] == 0xC0) {
            Bytes[I + 5] = static_cast<std::uint8_t>(Height >> 8);
            Bytes[I + 6] = static_cast<std::uint8_t>(Height & 0xFF);
            Bytes[I + 7] = static_cast<std::uint8_t>(Width >> 8);
            Bytes[I + 8] = static_cast<std::uint8_t>(Width & 0xFF);
            break;
        }
    }
    WriteBytes(Path, Bytes);
}

} // namespace vellora::fixtures
