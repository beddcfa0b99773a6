#include "platform/image/PictureDecoder.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegErrorJump.h"

#include <jerror.h>
#include <jpeglib.h>
#include <stb_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vellora {

namespace {

// Pictures decoded in full (PNG, BMP) are refused above this many pixels, which
// keeps a forged header from asking for gigabytes.
constexpr long long MaxFullPixels = 100LL * 1000 * 1000;
// libjpeg's own working memory (a progressive picture keeps all its coefficients).
constexpr long MaxJpegMemory = 512L * 1024 * 1024;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File OpenFile(const std::string& Path) {
    File File(std::fopen(Path.c_str(), "rb"), &std::fclose);
    if (!File) throw EPictureError("\"" + Path + "\" cannot be opened: " + std::strerror(errno));
    return File;
}

std::string Quoted(const std::string& Path) {
    return "\"" + Path + "\"";
}

PictureFormat SniffFormat(std::FILE* File, const std::string& Path) {
    unsigned char Head[44] = {};
    const std::size_t N = std::fread(Head, 1, sizeof Head, File);
    std::rewind(File);
    if (N == 0) throw EPictureError(Quoted(Path) + " is empty; choose a JPEG, PNG or BMP picture.");
    if (N >= 3 && Head[0] == 0xFF && Head[1] == 0xD8 && Head[2] == 0xFF) return PictureFormat::Jpeg;
    if (N >= 8 && std::memcmp(Head, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::Png;
    if (N >= 2 && Head[0] == 'B' && Head[1] == 'M') return PictureFormat::Bmp;
    const bool PlaceableWmf = N >= 4 && std::memcmp(Head, "\xD7\xCD\xC6\x9A", 4) == 0;
    const bool PlainWmf = N >= 4 && (Head[0] == 1 || Head[0] == 2) && Head[1] == 0 && Head[2] == 9 && Head[3] == 0;
    const bool Emf = N >= 44 && Head[0] == 1 && Head[1] == 0 && Head[2] == 0 && Head[3] == 0 &&
                     std::memcmp(Head + 40, " EMF", 4) == 0;
    if (PlaceableWmf || PlainWmf || Emf)
        throw EPictureError(Quoted(Path) + " is a Windows metafile (WMF/EMF), which cannot be converted; "
                                           "save it as JPEG, PNG or BMP first.");
    throw EPictureError(Quoted(Path) + " is not a JPEG, PNG or BMP picture.");
}

extern "C" void OnDecoderMessage(j_common_ptr Info, int Level) {
    // Missing data would otherwise be filled with grey and pass as a picture: the file
    // ends early, or a marker stands where picture data should be.
    auto* Errors = reinterpret_cast<JpegErrorJump*>(Info->err);
    if (Level < 0 && (Errors->Base.msg_code == JWRN_JPEG_EOF || Errors->Base.msg_code == JWRN_HIT_MARKER)) {
        std::snprintf(Errors->Message, sizeof Errors->Message, "the picture data ends early (file cut short?)");
        std::longjmp(Errors->Jump, 1);
    }
}

// One JPEG decompression over an open file, with everything libjpeg touches kept in
// one place that outlives the jump.
struct JpegSession {
    jpeg_decompress_struct Cinfo;
    JpegErrorJump Errors;
    bool Created = false;

    JpegSession() {
        std::memset(&Cinfo, 0, sizeof Cinfo);
        std::memset(&Errors, 0, sizeof Errors);
    }
    ~JpegSession() {
        if (Created) jpeg_destroy_decompress(&Cinfo);
    }
};

bool StartJpeg(JpegSession& S, std::FILE* File) {
    S.Cinfo.err = UseJpegErrorJump(S.Errors);
    S.Errors.Base.emit_message = OnDecoderMessage;
    if (setjmp(S.Errors.Jump) != 0) return false;
    jpeg_create_decompress(&S.Cinfo);
    S.Created = true;
    S.Cinfo.mem->max_memory_to_use = MaxJpegMemory;
    jpeg_stdio_src(&S.Cinfo, File);
    jpeg_save_markers(&S.Cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&S.Cinfo, TRUE);
    return true;
}

int OrientationOf(const jpeg_decompress_struct& Cinfo) {
    for (jpeg_saved_marker_ptr M = Cinfo.marker_list; M; M = M->next) {
        if (M->marker == JPEG_APP0 + 1) {
            const int Orientation = ReadExifOrientation(M->data, M->data_length);
            if (Orientation != 1) return Orientation;
        }
    }
    return 1;
}

// Row is the caller's so that no object with a destructor is created after setjmp.
bool ReadJpegPixels(JpegSession& S, int ScaleNum, Picture& Out, std::vector<JSAMPLE>& Row) {
    if (setjmp(S.Errors.Jump) != 0) return false;
    jpeg_decompress_struct& C = S.Cinfo;
    const bool Cmyk = C.jpeg_color_space == JCS_CMYK || C.jpeg_color_space == JCS_YCCK;
    C.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
    C.scale_num = static_cast<unsigned>(ScaleNum);
    C.scale_denom = 8;
    jpeg_start_decompress(&C);
    Out.Width = static_cast<int>(C.output_width);
    Out.Height = static_cast<int>(C.output_height);
    Out.Rgb.assign(static_cast<std::size_t>(Out.Width) * Out.Height * 3, 0);
    Row.assign(static_cast<std::size_t>(C.output_width) * C.output_components, 0);
    // Adobe's CMYK JPEGs store inverted inks (255 = no ink); others store them plainly.
    const bool Inverted = C.saw_Adobe_marker;
    while (C.output_scanline < C.output_height) {
        std::uint8_t* Dest = Out.Rgb.data() + static_cast<std::size_t>(C.output_scanline) * Out.Width * 3;
        JSAMPROW Target = Cmyk ? Row.data() : Dest;
        jpeg_read_scanlines(&C, &Target, 1);
        if (!Cmyk) continue;
        for (int X = 0; X < Out.Width; ++X) {
            const JSAMPLE* Ink = &Row[static_cast<std::size_t>(X) * 4];
            const int K = Inverted ? Ink[3] : 255 - Ink[3];
            for (int I = 0; I < 3; ++I) {
                const int Colour = Inverted ? Ink[I] : 255 - Ink[I];
                Dest[X * 3 + I] = static_cast<std::uint8_t>((Colour * K + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&C);
    return true;
}

// The smallest n of n/8 whose reduced picture still covers the wanted size.
int ChooseJpegScale(int Width, int Height, int MinWidth, int MinHeight) {
    for (int N = 1; N < 8; ++N) {
        const long long W = (static_cast<long long>(Width) * N + 7) / 8;
        const long long H = (static_cast<long long>(Height) * N + 7) / 8;
        if (W >= MinWidth && H >= MinHeight) return N;
    }
    return 8;
}

std::string JpegFailure(const std::string& Path, const JpegSession& S) {
    return Quoted(Path) + " is not a readable JPEG picture: " + S.Errors.Message;
}

Picture DecodeWithStb(std::FILE* File, const std::string& Path) {
    int W = 0, H = 0, Channels = 0;
    if (!stbi_info_from_file(File, &W, &H, &Channels))
        throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    if (static_cast<long long>(W) * H > MaxFullPixels)
        throw EPictureError(Quoted(Path) + " is too large to convert (" + std::to_string(W) + " x " +
                            std::to_string(H) + " pixels).");
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> Rgba(stbi_load_from_file(File, &W, &H, &Channels, 4),
                                                              &stbi_image_free);
    if (!Rgba) throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    // Transparent parts are shown over white paper.
    Picture Picture;
    Picture.Width = W;
    Picture.Height = H;
    Picture.Rgb.resize(static_cast<std::size_t>(W) * H * 3);
    const std::size_t Pixels = static_cast<std::size_t>(W) * H;
    for (std::size_t I = 0; I < Pixels; ++I) {
        const int Alpha = Rgba.get()[I * 4 + 3];
        for (int C = 0; C < 3; ++C)
            Picture.Rgb[I * 3 + C] =
                static_cast<std::uint8_t>((Rgba.get()[I * 4 + C] * Alpha + 255 * (255 - Alpha) + 127) / 255);
    }
    return Picture;
}

} // namespace

PictureDecoder::PictureDecoder(const std::string& Path) : path_(Path) {
    File File = OpenFile(Path);
    info_.Format = SniffFormat(File.get(), Path);
    if (info_.Format == PictureFormat::Jpeg) {
        JpegSession Session;
        if (!StartJpeg(Session, File.get())) throw EPictureError(JpegFailure(Path, Session));
        info_.Width = static_cast<int>(Session.Cinfo.image_width);
        info_.Height = static_cast<int>(Session.Cinfo.image_height);
        info_.Orientation = OrientationOf(Session.Cinfo);
    } else {
        int Channels = 0;
        if (!stbi_info_from_file(File.get(), &info_.Width, &info_.Height, &Channels))
            throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    }
    if (info_.Width < 1 || info_.Height < 1) throw EPictureError(Quoted(Path) + " has no pixels.");
    if (SwapsSides(info_.Orientation)) std::swap(info_.Width, info_.Height);
}

Picture PictureDecoder::Decode(int MinWidth, int MinHeight) const {
    File File = OpenFile(path_);
    if (info_.Format != PictureFormat::Jpeg) return DecodeWithStb(File.get(), path_);

    JpegSession Session;
    if (!StartJpeg(Session, File.get())) throw EPictureError(JpegFailure(path_, Session));
    // The wanted size is of the upright picture; the stored one may lie on its side.
    if (SwapsSides(info_.Orientation)) std::swap(MinWidth, MinHeight);
    const int Scale = ChooseJpegScale(static_cast<int>(Session.Cinfo.image_width),
                                      static_cast<int>(Session.Cinfo.image_height), MinWidth, MinHeight);
    Picture Stored;
    std::vector<JSAMPLE> Row;
    if (!ReadJpegPixels(Session, Scale, Stored, Row)) throw EPictureError(JpegFailure(path_, Session));
    return ApplyOrientation(Stored, info_.Orientation);
}

} // namespace vellora
