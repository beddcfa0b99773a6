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

// Colour of pixel (x, y) of a picture of w × h.
using Painter = std::function<Rgb(int x, int y, int w, int h)>;

inline Painter Solid(Rgb C) {
    return [C](int, int, int, int) { return C; };
}

// Upper half one colour, lower half another.
inline Painter TopBottom(Rgb Top, Rgb Bottom) {
    return [=](int, int y, int, int h) { return y < h / 2 ? Top : Bottom; };
}

// Left half one colour, right half another.
inline Painter LeftRight(Rgb Left, Rgb Right) {
    return [=](int x, int, int w, int) { return x < w / 2 ? Left : Right; };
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
    std::FILE* out = std::fopen(Path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + Path);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(W);
    c.image_height = static_cast<JDIMENSION>(H);
    const bool gray = Options.Kind == JpegKind::Gray;
    const bool cmyk = Options.Kind == JpegKind::AdobeCmyk;
    c.input_components = gray ? 1 : cmyk ? 4 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, Options.Quality, TRUE);
    if (Options.Kind == JpegKind::Progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    if (Options.Orientation >= 1 && Options.Orientation <= 8) {
        const auto exif = ExifWithOrientation(Options.Orientation);
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(W) * c.input_components);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Rgb p = Paint(x, y, W, H);
            if (gray) {
                row[x] = static_cast<JSAMPLE>((p.r * 299 + p.g * 587 + p.b * 114) / 1000);
            } else if (cmyk) {
                // Adobe's convention, which libjpeg writes with its marker: inverted inks.
                row[x * 4 + 0] = p.r;
                row[x * 4 + 1] = p.g;
                row[x * 4 + 2] = p.b;
                row[x * 4 + 3] = 255;
            } else {
                row[x * 3 + 0] = p.r;
                row[x * 3 + 1] = p.g;
                row[x * 3 + 2] = p.b;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

inline std::vector<std::uint8_t> Pixels(int W, int H, int Channels, const Painter& Paint) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(W) * H * Channels);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb p = Paint(x, y, W, H);
            std::uint8_t* d = &data[(static_cast<std::size_t>(y) * W + x) * Channels];
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            if (Channels == 4) d[3] = 255;
        }
    return data;
}

inline void WritePng(const std::string& Path, int W, int H, const Painter& Paint) {
    const auto data = Pixels(W, H, 3, Paint);
    if (!stbi_write_png(Path.c_str(), W, H, 3, data.data(), W * 3)) throw std::runtime_error("cannot write " + Path);
}

// A PNG whose left half is fully transparent (its colour channels black).
inline void WriteHalfTransparentPng(const std::string& Path, int W, int H, Rgb Right) {
    auto data = Pixels(W, H, 4, Solid(Right));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W / 2; ++x) {
            std::uint8_t* d = &data[(static_cast<std::size_t>(y) * W + x) * 4];
            d[0] = d[1] = d[2] = d[3] = 0;
        }
    if (!stbi_write_png(Path.c_str(), W, H, 4, data.data(), W * 4)) throw std::runtime_error("cannot write " + Path);
}

inline void WriteBmp(const std::string& Path, int W, int H, const Painter& Paint) {
    const auto data = Pixels(W, H, 3, Paint);
    if (!stbi_write_bmp(Path.c_str(), W, H, 3, data.data())) throw std::runtime_error("cannot write " + Path);
}

inline void WriteBytes(const std::string& Path, const std::vector<std::uint8_t>& Bytes) {
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first Keep bytes of a JPEG of W × H: a valid header with its data cut short.
inline void WriteTruncatedJpeg(const std::string& Path, int W, int H, std::size_t Keep) {
    WriteJpeg(Path, W, H, LeftRight({255, 0, 0}, {0, 0, 255}), {JpegKind::Colour, 0, 95});
    auto bytes = ReadBytes(Path);
    if (Keep < bytes.size()) bytes.resize(Keep);
    WriteBytes(Path, bytes);
}

// A JPEG header claiming Width × Height, followed by a few bytes of scan data.
inline void WriteHugeHeaderJpeg(const std::string& Path, int Width, int Height) {
    WriteJpeg(Path, 16, 16, Solid({128, 128, 128}), {JpegKind::Gray, 0, 95});
    auto bytes = ReadBytes(Path);
    // Patch the frame header (SOF0: FF C0, length, precision, height, width).
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            bytes[i + 5] = static_cast<std::uint8_t>(Height >> 8);
            bytes[i + 6] = static_cast<std::uint8_t>(Height & 0xFF);
            bytes[i + 7] = static_cast<std::uint8_t>(Width >> 8);
            bytes[i + 8] = static_cast<std::uint8_t>(Width & 0xFF);
            break;
        }
    }
    WriteBytes(Path, bytes);
}

} // namespace vellora::fixtures
