// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures in every format the picture readers take, written by the formats' own
// libraries (libpng, libtiff, giflib, libwebp, libheif) or, for BMP, byte by byte.
// Options cover what the readers must get right: gray, transparency, interlacing
// and the orientation each format can carry.

#include "support/PictureFixtures.h"

#include <gif_lib.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace vellora::fixtures {

// Turns a painter function, which gives a colour for each pixel position, into a picture file on
// disk. Most writers first have Samples flatten the painter into packed rows, then hand those to
// the format's library; the GIF and BMP writers call the painter themselves, and the banded PNG
// needs none. Orientation is only recorded beside the pixels, which stay as painted, and the GIF
// and BMP writers ignore it. Writers take the options by value, so a change made inside one never
// reaches the caller.
struct FormatOptions {
    bool Gray = false;            // one gray channel (the painter's red)
    bool LeftTransparent = false; // the left half fully transparent
    bool Interlaced = false;      // PNG Adam7, GIF four passes
    int Orientation = 0;          // written when 1..8 (PNG eXIf, TIFF tag, WebP EXIF, HEIF irot/imir)
    bool Lossless = false;        // WebP
    int RowsPerStrip = 0;         // TIFF; 0 for libtiff's default
    int Tile = 0;                 // TIFF: square tiles of this side (a multiple of 16) instead of strips
    bool Av1 = false;             // HEIF: AV1 (an AVIF file) instead of HEVC
};

// The TIFF structure of an EXIF block saying only the orientation (no "Exif" prefix).
inline std::vector<std::uint8_t> TiffExif(int Orientation) {
    auto Segment = ExifWithOrientation(Orientation);
    // Skips the six bytes of "Exif" and two zeros, so the result starts at the TIFF byte-order
    // mark. The PNG eXIf chunk and the WebP EXIF chunk both take the block in this form.
    return {Segment.begin() + 6, Segment.end()};
}

// Rows of 8-bit samples, gray or RGB, with an alpha sample when asked.
inline std::vector<std::uint8_t> Samples(int W, int H, const Painter& Paint, const FormatOptions& O, bool Alpha) {
    // Each is the bytes per pixel: 1 for gray, 2 for gray with alpha, 3 for RGB, 4 for RGBA.
    // Callers compute their row sizes from the same layout.
    const int Colour = O.Gray ? 1 : 3, Each = Colour + (Alpha ? 1 : 0);
    std::vector<std::uint8_t> Data(static_cast<std::size_t>(W) * H * Each);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Rgb P = Paint(X, Y, W, H);
            std::uint8_t* D = &Data[(static_cast<std::size_t>(Y) * W + X) * Each];
            D[0] = P.r;
            if (!O.Gray) D[1] = P.g, D[2] = P.b;
            // Alpha follows the colour samples, at index 1 for gray or 3 for RGB. Halving rounds
            // down, so a width of 5 makes columns 0 and 1 transparent. Their colours stay as
            // painted, not multiplied by alpha. With alpha but without LeftTransparent every pixel
            // is opaque.
            if (Alpha) D[Colour] = O.LeftTransparent && X < W / 2 ? 0 : 255;
        }
    return Data;
}

inline void WritePngFile(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    std::FILE* Out = std::fopen(Path.c_str(), "wb");
    if (!Out) throw std::runtime_error("cannot write " + Path);
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    png_init_io(Png, Out);
    const bool Alpha = O.LeftTransparent;
    const int Type = O.Gray ? (Alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                            : (Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(Png, Info, W, H, 8, Type, O.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<std::uint8_t> Exif;
    // The chunk must be set before png_write_info, because png_write_end below gets no info and
    // could not add it. Values outside 1..8 leave the file without an orientation.
    if (O.Orientation >= 1 && O.Orientation <= 8) {
        Exif = TiffExif(O.Orientation);
        png_set_eXIf_1(Png, Info, static_cast<png_uint_32>(Exif.size()), Exif.data());
    }
    png_write_info(Png, Info);
    auto Data = Samples(W, H, Paint, O, Alpha);
    // png_write_image needs a pointer to every row at once, since Adam7 goes over the picture
    // seven times.
    std::vector<png_bytep> Rows(static_cast<std::size_t>(H));
    const std::size_t RowSize = Data.size() / H;
    for (int Y = 0; Y < H; ++Y) Rows[Y] = Data.data() + RowSize * Y;
    png_write_image(Png, Rows.data());
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    std::fclose(Out);
}

// A large picture that compresses to almost nothing: rows of a few solid bands.
inline void WriteBandedPng(const std::string& Path, int W, int H, Rgb Top, Rgb Bottom) {
    std::FILE* Out = std::fopen(Path.c_str(), "wb");
    if (!Out) throw std::runtime_error("cannot write " + Path);
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    png_init_io(Png, Out);
    png_set_compression_level(Png, 9);
    png_set_IHDR(Png, Info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Up stores each row as its difference from the one above, so inside a band the filtered rows
    // are all zeros and deflate shrinks them to very little.
    png_set_filter(Png, 0, PNG_FILTER_UP);
    png_write_info(Png, Info);
    // One row is held at a time, so memory grows with the width but not the height. This works
    // because the picture is not interlaced.
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(W) * 3);
    for (int Y = 0; Y < H; ++Y) {
        // With an odd height the lower band gets the extra row: for 5 rows, 0 and 1 are Top and 2
        // to 4 are Bottom.
        const Rgb C = Y < H / 2 ? Top : Bottom;
        for (int X = 0; X < W; ++X) Row[X * 3] = C.r, Row[X * 3 + 1] = C.g, Row[X * 3 + 2] = C.b;
        png_write_row(Png, Row.data());
    }
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
    std::fclose(Out);
}

inline void WriteTiff(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    TIFF* Tiff = TIFFOpen(Path.c_str(), "w");
    if (!Tiff) throw std::runtime_error("cannot write " + Path);
    const bool Alpha = O.LeftTransparent;
    const int Each = (O.Gray ? 1 : 3) + (Alpha ? 1 : 0);
    TIFFSetField(Tiff, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(Tiff, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(Tiff, TIFFTAG_SAMPLESPERPIXEL, Each);
    TIFFSetField(Tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(Tiff, TIFFTAG_PHOTOMETRIC, O.Gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(Tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(Tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (Alpha) {
        // Unassociated alpha tells readers that the colours are not premultiplied, which is how
        // Samples leaves them.
        const std::uint16_t Extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(Tiff, TIFFTAG_EXTRASAMPLES, 1, Extra);
    }
    if (O.Orientation >= 1 && O.Orientation <= 8) TIFFSetField(Tiff, TIFFTAG_ORIENTATION, O.Orientation);
    if (O.Tile > 0) {
        TIFFSetField(Tiff, TIFFTAG_TILEWIDTH, O.Tile);
        TIFFSetField(Tiff, TIFFTAG_TILELENGTH, O.Tile);
        // Tiles cut across rows, so the whole picture is painted first and then copied out tile by
        // tile.
        auto All = Samples(W, H, Paint, O, Alpha);
        std::vector<std::uint8_t> Tile(static_cast<std::size_t>(O.Tile) * O.Tile * Each, 0);
        for (int Ty = 0; Ty < H; Ty += O.Tile)
            for (int Tx = 0; Tx < W; Tx += O.Tile) {
                // Tiles are written at full size even at the edges. Clearing keeps the previous
                // tile's pixels out of the padding: at width 20 with tiles of 16, the second tile
                // has 4 picture columns and 12 of zeros.
                std::fill(Tile.begin(), Tile.end(), 0);
                for (int Y = Ty; Y < std::min(H, Ty + O.Tile); ++Y)
                    for (int X = Tx; X < std::min(W, Tx + O.Tile); ++X)
                        std::memcpy(&Tile[((static_cast<std::size_t>(Y - Ty) * O.Tile) + (X - Tx)) * Each],
                                    &All[(static_cast<std::size_t>(Y) * W + X) * Each], Each);
                TIFFWriteTile(Tiff, Tile.data(), Tx, Ty, 0, 0);
            }
        TIFFClose(Tiff);
        return;
    }
    // The default strip size is worked out from the row size, so the width, sample count and bit
    // depth must already be set.
    TIFFSetField(Tiff, TIFFTAG_ROWSPERSTRIP, O.RowsPerStrip > 0 ? O.RowsPerStrip : TIFFDefaultStripSize(Tiff, 0));
    for (int Y = 0; Y < H; ++Y) {
        // Samples sees a picture one row high and would pass row 0 and height 1 to the painter.
        // The wrapper puts back the real row and height, so the strips match what the tiled branch
        // paints.
        auto Row = Samples(
            W, 1, [&](int X, int, int, int) { return Paint(X, Y, W, H); }, O, Alpha);
        TIFFWriteScanline(Tiff, Row.data(), Y, 0);
    }
    TIFFClose(Tiff);
}

inline void WriteGif(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    // A palette of the picture's own colours (at most 255), index 255 transparent.
    std::map<std::uint32_t, int> Index;
    std::vector<GifColorType> Colours;
    std::vector<GifByteType> Pixels(static_cast<std::size_t>(W) * H);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Rgb P = Paint(X, Y, W, H);
            const std::uint32_t Key = P.r << 16 | P.g << 8 | P.b;
            // The palette size before adding is the new colour's index, so the map and the palette
            // stay in step. A repeated colour keeps its first index. Colours under the transparent
            // half are entered too and count towards the 255.
            auto [It, New] = Index.emplace(Key, static_cast<int>(Colours.size()));
            if (New) Colours.push_back({P.r, P.g, P.b});
            Pixels[static_cast<std::size_t>(Y) * W + X] =
                O.LeftTransparent && X < W / 2 ? 255 : static_cast<GifByteType>(It->second);
        }
    // GifMakeMapObject reads 256 entries from this array, and index 255 must exist for
    // transparency; unused places are black.
    Colours.resize(256, GifColorType{0, 0, 0});
    int Error = 0;
    GifFileType* Gif = EGifOpenFileName(Path.c_str(), false, &Error);
    if (!Gif) throw std::runtime_error("cannot write " + Path);
    ColorMapObject* Map = GifMakeMapObject(256, Colours.data());
    // Transparency needs the GIF89a control block. The version must be chosen before the screen
    // descriptor, as the file header is written with it.
    EGifSetGifVersion(Gif, true);
    EGifPutScreenDesc(Gif, W, H, 8, 0, Map);
    if (O.LeftTransparent) {
        GraphicsControlBlock Control{DISPOSAL_UNSPECIFIED, false, 0, 255};
        GifByteType Block[4];
        const std::size_t Length = EGifGCBToExtension(&Control, Block);
        // A graphics control block applies to the image that follows it, so it goes before the
        // image descriptor.
        EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(Length), Block);
    }
    EGifPutImageDesc(Gif, 0, 0, W, H, O.Interlaced, nullptr);
    auto Put = [&](int Y) { EGifPutLine(Gif, &Pixels[static_cast<std::size_t>(Y) * W], W); };
    if (O.Interlaced) {
        // The interlace flag only marks the file; giflib writes lines in the order they are given,
        // so the passes are made here. For 10 rows the order is 0, 8, then 4, then 2, 6, then 1,
        // 3, 5, 7, 9.
        const int Offsets[] = {0, 4, 2, 1}, Steps[] = {8, 8, 4, 2};
        for (int Pass = 0; Pass < 4; ++Pass)
            for (int Y = Offsets[Pass]; Y < H; Y += Steps[Pass]) Put(Y);
    } else {
        for (int Y = 0; Y < H; ++Y) Put(Y);
    }
    EGifCloseFile(Gif, &Error);
    // The screen descriptor took its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(Map);
}

inline void WriteWebp(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    // The encoder reads four bytes per pixel; gray samples would give two and break the W * 4 row
    // size.
    O.Gray = false;
    const auto Data = Samples(W, H, Paint, O, true);
    std::uint8_t* Encoded = nullptr;
    const std::size_t Size = O.Lossless ? WebPEncodeLosslessRGBA(Data.data(), W, H, W * 4, &Encoded)
                                        : WebPEncodeRGBA(Data.data(), W, H, W * 4, 95, &Encoded);
    if (Size == 0) throw std::runtime_error("cannot encode " + Path);
    std::vector<std::uint8_t> Bytes(Encoded, Encoded + Size);
    WebPFree(Encoded);
    if (O.Orientation >= 1 && O.Orientation <= 8) {
        WebPMux* Mux = WebPMuxNew();
        const WebPData Image{Bytes.data(), Bytes.size()};
        // The final 1 makes the mux copy the data, so it does not depend on Bytes or on the local
        // Exif block.
        WebPMuxSetImage(Mux, &Image, 1);
        const auto Exif = TiffExif(O.Orientation);
        const WebPData Chunk{Exif.data(), Exif.size()};
        WebPMuxSetChunk(Mux, "EXIF", &Chunk, 1);
        WebPData Out;
        WebPDataInit(&Out);
        WebPMuxAssemble(Mux, &Out);
        // Copied out before WebPDataClear frees the assembled file.
        Bytes.assign(Out.bytes, Out.bytes + Out.size);
        WebPDataClear(&Out);
        WebPMuxDelete(Mux);
    }
    WriteBytes(Path, Bytes);
}

// Writes a HEIC picture; false when this machine's libheif has no HEVC encoder.
inline bool WriteHeif(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    heif_context* Context = heif_context_alloc();
    heif_encoder* Encoder = nullptr;
    // Only a missing encoder, HEVC or AV1 as asked, returns false, so a test can tell that from a
    // failed encode or write, which throws.
    if (heif_context_get_encoder_for_format(Context, O.Av1 ? heif_compression_AV1 : heif_compression_HEVC, &Encoder)
            .code != heif_error_Ok) {
        heif_context_free(Context);
        return false;
    }
    heif_encoder_set_lossy_quality(Encoder, 95);
    heif_image* Image = nullptr;
    const bool Alpha = O.LeftTransparent;
    heif_image_create(W, H, heif_colorspace_RGB, Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                      &Image);
    heif_image_add_plane(Image, heif_channel_interleaved, W, H, 8);
    int Stride = 0;
    std::uint8_t* Plane = heif_image_get_plane(Image, heif_channel_interleaved, &Stride);
    O.Gray = false;
    const auto Data = Samples(W, H, Paint, O, Alpha);
    const std::size_t RowSize = Data.size() / H;
    // libheif may pad its rows, so Stride can exceed RowSize and the rows are copied one by one.
    for (int Y = 0; Y < H; ++Y) std::memcpy(Plane + static_cast<std::size_t>(Y) * Stride, &Data[RowSize * Y], RowSize);
    heif_encoding_options* Options = heif_encoding_options_alloc();
    if (O.Orientation >= 1 && O.Orientation <= 8)
        Options->image_orientation = static_cast<heif_orientation>(O.Orientation);
    const heif_error Encoded = heif_context_encode_image(Context, Image, Encoder, Options, nullptr);
    heif_encoding_options_free(Options);
    heif_encoder_release(Encoder);
    heif_image_release(Image);
    // The file is written only if encoding succeeded, and the context is freed before the throw,
    // so neither outcome leaks it.
    const bool Ok =
        Encoded.code == heif_error_Ok && heif_context_write_to_file(Context, Path.c_str()).code == heif_error_Ok;
    heif_context_free(Context);
    if (!Ok) throw std::runtime_error("cannot write " + Path);
    return true;
}

// A BMP written byte by byte: 24-bit bottom-up, 8-bit with a gray palette, or 32-bit
// with an alpha bit field (for LeftTransparent).
inline void WriteBmpFile(const std::string& Path, int W, int H, const Painter& Paint, FormatOptions O = {}) {
    const bool Alpha = O.LeftTransparent;
    const int Bits = O.Gray ? 8 : Alpha ? 32 : 24;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    const int Stride = (W * Bits + 31) / 32 * 4;
    const int HeaderSize = Alpha ? 108 : 40;
    const int Palette = O.Gray ? 256 * 4 : 0;
    const int Offset = 14 + HeaderSize + Palette;
    // Everything starts at zero, so header fields not set below, row padding and the fourth byte
    // of palette entries need no code.
    std::vector<std::uint8_t> B(static_cast<std::size_t>(Offset) + static_cast<std::size_t>(Stride) * H, 0);
    // Writes the low byte first, as BMP requires, whatever the machine's byte order.
    auto Put32 = [&](std::size_t At, std::uint32_t V) {
        for (int I = 0; I < 4; ++I) B[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
    };
    B[0] = 'B', B[1] = 'M';
    Put32(2, static_cast<std::uint32_t>(B.size()));
    Put32(10, static_cast<std::uint32_t>(Offset));
    Put32(14, static_cast<std::uint32_t>(HeaderSize));
    Put32(18, static_cast<std::uint32_t>(W));
    // A positive height means the bottom row comes first in the file.
    Put32(22, static_cast<std::uint32_t>(H));
    B[26] = 1;
    B[28] = static_cast<std::uint8_t>(Bits);
    if (Alpha) {
        Put32(30, 3); // bit fields
        // Masks for red, green, blue and alpha. Read as a little-endian number, a pixel has blue
        // in its first byte and alpha in its last, matching the order written below.
        Put32(54, 0x00FF0000), Put32(58, 0x0000FF00), Put32(62, 0x000000FF), Put32(66, 0xFF000000);
    }
    for (int I = 0; O.Gray && I < 256; ++I)
        B[14 + HeaderSize + I * 4] = B[14 + HeaderSize + I * 4 + 1] = B[14 + HeaderSize + I * 4 + 2] =
            static_cast<std::uint8_t>(I);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const Rgb P = Paint(X, Y, W, H);
            // Flips the rows: in a picture 4 high, row 0 lands in the last stored row, 3.
            std::uint8_t* D = &B[Offset + static_cast<std::size_t>(H - 1 - Y) * Stride + X * Bits / 8];
            if (O.Gray) {
                D[0] = P.r;
                continue;
            }
            D[0] = P.b, D[1] = P.g, D[2] = P.r;
            if (Alpha) D[3] = X < W / 2 ? 0 : 255;
        }
    WriteBytes(Path, B);
}

} // namespace vellora::fixtures
