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
constexpr long long kMaxFullPixels = 100LL * 1000 * 1000;
// libjpeg's own working memory (a progressive picture keeps all its coefficients).
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

File OpenFile(const std::string& Path) {
    File file(std::fopen(Path.c_str(), "rb"), &std::fclose);
    if (!file) throw EPictureError("\"" + Path + "\" cannot be opened: " + std::strerror(errno));
    return file;
}

std::string Quoted(const std::string& Path) {
    return "\"" + Path + "\"";
}

PictureFormat SniffFormat(std::FILE* File, const std::string& Path) {
    unsigned char head[44] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, File);
    std::rewind(File);
    if (n == 0) throw EPictureError(Quoted(Path) + " is empty; choose a JPEG, PNG or BMP picture.");
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureFormat::Jpeg;
    if (n >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::Png;
    if (n >= 2 && head[0] == 'B' && head[1] == 'M') return PictureFormat::Bmp;
    const bool placeableWmf = n >= 4 && std::memcmp(head, "\xD7\xCD\xC6\x9A", 4) == 0;
    const bool plainWmf = n >= 4 && (head[0] == 1 || head[0] == 2) && head[1] == 0 && head[2] == 9 && head[3] == 0;
    const bool emf = n >= 44 && head[0] == 1 && head[1] == 0 && head[2] == 0 && head[3] == 0 &&
                     std::memcmp(head + 40, " EMF", 4) == 0;
    if (placeableWmf || plainWmf || emf)
        throw EPictureError(Quoted(Path) + " is a Windows metafile (WMF/EMF), which cannot be converted; "
                                           "save it as JPEG, PNG or BMP first.");
    throw EPictureError(Quoted(Path) + " is not a JPEG, PNG or BMP picture.");
}

extern "C" void OnDecoderMessage(j_common_ptr Info, int Level) {
    // Missing data would otherwise be filled with grey and pass as a picture: the file
    // ends early, or a marker stands where picture data should be.
    auto* errors = reinterpret_cast<JpegErrorJump*>(Info->err);
    if (Level < 0 && (errors->Base.msg_code == JWRN_JPEG_EOF || errors->Base.msg_code == JWRN_HIT_MARKER)) {
        std::snprintf(errors->Message, sizeof errors->Message, "the picture data ends early (file cut short?)");
        std::longjmp(errors->Jump, 1);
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
    S.Cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    jpeg_stdio_src(&S.Cinfo, File);
    jpeg_save_markers(&S.Cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&S.Cinfo, TRUE);
    return true;
}

int OrientationOf(const jpeg_decompress_struct& Cinfo) {
    for (jpeg_saved_marker_ptr m = Cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            const int orientation = ReadExifOrientation(m->data, m->data_length);
            if (orientation != 1) return orientation;
        }
    }
    return 1;
}

// Row is the caller's so that no object with a destructor is created after setjmp.
bool ReadJpegPixels(JpegSession& S, int ScaleNum, Picture& Out, std::vector<JSAMPLE>& Row) {
    if (setjmp(S.Errors.Jump) != 0) return false;
    jpeg_decompress_struct& c = S.Cinfo;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    c.scale_num = static_cast<unsigned>(ScaleNum);
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
    Out.Width = static_cast<int>(c.output_width);
    Out.Height = static_cast<int>(c.output_height);
    Out.Rgb.assign(static_cast<std::size_t>(Out.Width) * Out.Height * 3, 0);
    Row.assign(static_cast<std::size_t>(c.output_width) * c.output_components, 0);
    // Adobe's CMYK JPEGs store inverted inks (255 = no ink); others store them plainly.
    const bool inverted = c.saw_Adobe_marker;
    while (c.output_scanline < c.output_height) {
        std::uint8_t* dest = Out.Rgb.data() + static_cast<std::size_t>(c.output_scanline) * Out.Width * 3;
        JSAMPROW target = cmyk ? Row.data() : dest;
        jpeg_read_scanlines(&c, &target, 1);
        if (!cmyk) continue;
        for (int x = 0; x < Out.Width; ++x) {
            const JSAMPLE* ink = &Row[static_cast<std::size_t>(x) * 4];
            const int k = inverted ? ink[3] : 255 - ink[3];
            for (int i = 0; i < 3; ++i) {
                const int colour = inverted ? ink[i] : 255 - ink[i];
                dest[x * 3 + i] = static_cast<std::uint8_t>((colour * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&c);
    return true;
}

// The smallest n of n/8 whose reduced picture still covers the wanted size.
int ChooseJpegScale(int Width, int Height, int MinWidth, int MinHeight) {
    for (int n = 1; n < 8; ++n) {
        const long long w = (static_cast<long long>(Width) * n + 7) / 8;
        const long long h = (static_cast<long long>(Height) * n + 7) / 8;
        if (w >= MinWidth && h >= MinHeight) return n;
    }
    return 8;
}

std::string JpegFailure(const std::string& Path, const JpegSession& S) {
    return Quoted(Path) + " is not a readable JPEG picture: " + S.Errors.Message;
}

Picture DecodeWithStb(std::FILE* File, const std::string& Path) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_file(File, &w, &h, &channels))
        throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    if (static_cast<long long>(w) * h > kMaxFullPixels)
        throw EPictureError(Quoted(Path) + " is too large to convert (" + std::to_string(w) + " x " +
                            std::to_string(h) + " pixels).");
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(stbi_load_from_file(File, &w, &h, &channels, 4),
                                                             &stbi_image_free);
    if (!rgba) throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    // Transparent parts are shown over white paper.
    Picture picture;
    picture.Width = w;
    picture.Height = h;
    picture.Rgb.resize(static_cast<std::size_t>(w) * h * 3);
    const std::size_t pixels = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < pixels; ++i) {
        const int alpha = rgba.get()[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            picture.Rgb[i * 3 + c] =
                static_cast<std::uint8_t>((rgba.get()[i * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    return picture;
}

} // namespace

PictureDecoder::PictureDecoder(const std::string& Path) : path_(Path) {
    File file = OpenFile(Path);
    info_.Format = SniffFormat(file.get(), Path);
    if (info_.Format == PictureFormat::Jpeg) {
        JpegSession session;
        if (!StartJpeg(session, file.get())) throw EPictureError(JpegFailure(Path, session));
        info_.Width = static_cast<int>(session.Cinfo.image_width);
        info_.Height = static_cast<int>(session.Cinfo.image_height);
        info_.Orientation = OrientationOf(session.Cinfo);
    } else {
        int channels = 0;
        if (!stbi_info_from_file(file.get(), &info_.Width, &info_.Height, &channels))
            throw EPictureError(Quoted(Path) + " is not a readable picture: " + stbi_failure_reason());
    }
    if (info_.Width < 1 || info_.Height < 1) throw EPictureError(Quoted(Path) + " has no pixels.");
    if (SwapsSides(info_.Orientation)) std::swap(info_.Width, info_.Height);
}

Picture PictureDecoder::Decode(int MinWidth, int MinHeight) const {
    File file = OpenFile(path_);
    if (info_.Format != PictureFormat::Jpeg) return DecodeWithStb(file.get(), path_);

    JpegSession session;
    if (!StartJpeg(session, file.get())) throw EPictureError(JpegFailure(path_, session));
    // The wanted size is of the upright picture; the stored one may lie on its side.
    if (SwapsSides(info_.Orientation)) std::swap(MinWidth, MinHeight);
    const int scale = ChooseJpegScale(static_cast<int>(session.Cinfo.image_width),
                                      static_cast<int>(session.Cinfo.image_height), MinWidth, MinHeight);
    Picture stored;
    std::vector<JSAMPLE> row;
    if (!ReadJpegPixels(session, scale, stored, row)) throw EPictureError(JpegFailure(path_, session));
    return ApplyOrientation(stored, info_.Orientation);
}

} // namespace vellora
