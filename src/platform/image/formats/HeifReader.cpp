// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/formats/HeifSizes.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vellora {

namespace {

// Grid tiles libheif decodes at once; set here, as the memory check counts them.
constexpr int TileThreads = 4;

// libheif reads through this, over our own open file.
extern "C" int64_t HeifPosition(void* Cursor) {
    return static_cast<int64_t>(static_cast<FileCursor*>(Cursor)->Offset);
}
extern "C" int HeifRead(void* Into, size_t Count, void* Handle) {
    auto* Cursor = static_cast<FileCursor*>(Handle);
    try {
        return Cursor->Read(Into, Count) == Count ? 0 : -1;
    } catch (const EPictureError&) {
        return -1;
    }
}
extern "C" int HeifSeek(int64_t Position, void* Handle) {
    auto* Cursor = static_cast<FileCursor*>(Handle);
    if (Position < 0 || static_cast<std::uint64_t>(Position) > Cursor->File->Size()) return -1;
    Cursor->Offset = static_cast<std::uint64_t>(Position);
    return 0;
}
extern "C" heif_reader_grow_status HeifWaitForSize(int64_t Size, void* Handle) {
    auto* Cursor = static_cast<FileCursor*>(Handle);
    return Size >= 0 && static_cast<std::uint64_t>(Size) <= Cursor->File->Size()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

// How YCbCr becomes RGB: the luma weights of red and blue, and the range of the samples.
struct Matrix {
    float Kr = 0.299f, Kb = 0.114f;
    bool FullRange = true;
};

Matrix MatrixOf(const heif_image* Image) {
    Matrix M;
    heif_color_profile_nclx* Nclx = nullptr;
    if (heif_image_get_nclx_color_profile(Image, &Nclx).code != heif_error_Ok || !Nclx) return M;
    switch (Nclx->matrix_coefficients) {
    case heif_matrix_coefficients_ITU_R_BT_709_5: M.Kr = 0.2126f, M.Kb = 0.0722f; break;
    case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
    case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance: M.Kr = 0.2627f, M.Kb = 0.0593f; break;
    case heif_matrix_coefficients_SMPTE_240M: M.Kr = 0.212f, M.Kb = 0.087f; break;
    default: break; // BT.601 and everything else
    }
    M.FullRange = Nclx->full_range_flag != 0;
    heif_nclx_color_profile_free(Nclx);
    return M;
}

// One plane of the decoded picture, 8 or 16 bits a sample, read as 8 bits.
struct Plane {
    const std::uint8_t* Data = nullptr;
    int Stride = 0;
    int Shift = 0; // bits above 8
    int Wide = 0;  // 1 when samples take two bytes
    int Width = 0, Height = 0;

    int At(int X, int Y) const {
        X = std::min(X, Width - 1);
        Y = std::min(Y, Height - 1);
        const std::uint8_t* Row = Data + static_cast<std::size_t>(Y) * Stride;
        if (!Wide) return Row[X];
        std::uint16_t Value = 0;
        std::memcpy(&Value, Row + X * 2, 2);
        return std::min(255, Value >> Shift);
    }
};

// The primary picture of a HEIF file. libheif decodes it whole, already turned and
// mirrored as the file says, in its own colour layout (YCbCr or gray), which is
// turned into RGB row by row here so that no second full-size copy is made.
class HeifReader final : public PictureReader {
public:
    explicit HeifReader(const PictureFile& File) : File_(File) {}
    ~HeifReader() override {
        if (Image_) heif_image_release(Image_);
        if (Handle_) heif_image_handle_release(Handle_);
        if (Context_) heif_context_free(Context_);
    }

    void Open() {
        const std::string& Path = File_.Path();
        Cursor_.File = &File_;
        Reader_.reader_api_version = 1;
        Reader_.get_position = HeifPosition;
        Reader_.read = HeifRead;
        Reader_.seek = HeifSeek;
        Reader_.wait_for_file_size = HeifWaitForSize;
        Context_ = heif_context_alloc();
        if (!Context_) FailTooLargeFile(Path);
        heif_context_set_max_decoding_threads(Context_, TileThreads);
        // What the file's bytes say decoding will allocate, before libheif reads it, so
        // that its refusals can name the size claimed.
        Sizes_ = ReadHeifSizes(File_);
        Check(heif_context_read_from_reader(Context_, &Reader_, &Cursor_, nullptr));
        Check(heif_context_get_primary_image_handle(Context_, &Handle_));
        Format_ = PictureFormat::Heif;
        StoredWidth_ = heif_image_handle_get_width(Handle_);
        StoredHeight_ = heif_image_handle_get_height(Handle_);
        if (StoredWidth_ <= 0 || StoredHeight_ <= 0) FailDamaged(Path, "HEIF");
        CheckMemory();
        Channels_ = 3;
    }

    void Start(int, int) override {
        Check(heif_decode_image(Handle_, &Image_, heif_colorspace_undefined, heif_chroma_undefined, nullptr));
        // The coded stream states its own size, which libheif does not hold to the header's:
        // a picture bigger than its header says would pass round the size check above.
        const heif_channel First = heif_image_has_channel(Image_, heif_channel_Y)   ? heif_channel_Y
                                   : heif_image_has_channel(Image_, heif_channel_R) ? heif_channel_R
                                                                                    : heif_channel_interleaved;
        if (heif_image_get_width(Image_, First) > StoredWidth_ || heif_image_get_height(Image_, First) > StoredHeight_)
            FailDamaged(File_.Path(), "HEIF");
        const heif_colorspace Space = heif_image_get_colorspace(Image_);
        if (Space == heif_colorspace_RGB && heif_image_get_chroma_format(Image_) == heif_chroma_444) {
            // What libheif gives for most pictures, grids and overlays among them: one
            // plane per colour.
            Red_ = GetPlane(heif_channel_R);
            Green_ = GetPlane(heif_channel_G);
            Blue_ = GetPlane(heif_channel_B);
        } else if (Space == heif_colorspace_RGB) {
            // Other RGB layouts are rare; libheif lays them out as 8-bit RGBA.
            heif_image_release(Image_);
            Image_ = nullptr;
            Check(heif_decode_image(Handle_, &Image_, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr));
            Rgba_ = GetPlane(heif_channel_interleaved);
        } else if (Space == heif_colorspace_monochrome) {
            Luma_ = GetPlane(heif_channel_Y);
            Channels_ = 1;
        } else if (Space == heif_colorspace_YCbCr) {
            Luma_ = GetPlane(heif_channel_Y);
            Cb_ = GetPlane(heif_channel_Cb);
            Cr_ = GetPlane(heif_channel_Cr);
            Matrix_ = MatrixOf(Image_);
        } else {
            FailUnsupported(File_.Path(),
                            "is a kind of HEIF picture that cannot be converted; save it as JPEG or PNG first.");
        }
        if (!Rgba_.Data && heif_image_has_channel(Image_, heif_channel_Alpha)) Alpha_ = GetPlane(heif_channel_Alpha);
        Premultiplied_ = heif_image_handle_is_premultiplied_alpha(Handle_) != 0;
        const Plane& Main = Rgba_.Data ? Rgba_ : Red_.Data ? Red_ : Luma_;
        Width_ = Main.Width;
        Height_ = Main.Height;
        if (Width_ <= 0 || Height_ <= 0) FailDamaged(File_.Path(), "HEIF");
    }

    void ReadRow(std::uint8_t* Row) override {
        const int Y = NextRow_++;
        for (int X = 0; X < Width_; ++X) {
            int Colour[3];
            int Alpha = 255;
            if (Rgba_.Data) {
                const std::uint8_t* Px = Rgba_.Data + static_cast<std::size_t>(Y) * Rgba_.Stride + X * 4;
                Colour[0] = Px[0], Colour[1] = Px[1], Colour[2] = Px[2], Alpha = Px[3];
            } else if (Red_.Data) {
                Colour[0] = Red_.At(X, Y), Colour[1] = Green_.At(X, Y), Colour[2] = Blue_.At(X, Y);
                if (Alpha_.Data) Alpha = Alpha_.At(X, Y);
            } else {
                float L = static_cast<float>(Luma_.At(X, Y));
                if (!Matrix_.FullRange) L = (L - 16) * (255.0f / 219);
                if (Channels_ == 3) {
                    const int Cx = X * Cb_.Width / Width_, Cy = Y * Cb_.Height / Height_;
                    float Cb = static_cast<float>(Cb_.At(Cx, Cy)) - 128, Cr = static_cast<float>(Cr_.At(Cx, Cy)) - 128;
                    if (!Matrix_.FullRange) Cb *= 255.0f / 224, Cr *= 255.0f / 224;
                    const float Kr = Matrix_.Kr, Kb = Matrix_.Kb, Kg = 1 - Kr - Kb;
                    Colour[0] = static_cast<int>(std::lround(L + 2 * (1 - Kr) * Cr));
                    Colour[1] =
                        static_cast<int>(std::lround(L - (2 * Kb * (1 - Kb) * Cb + 2 * Kr * (1 - Kr) * Cr) / Kg));
                    Colour[2] = static_cast<int>(std::lround(L + 2 * (1 - Kb) * Cb));
                } else {
                    Colour[0] = static_cast<int>(std::lround(L));
                }
                if (Alpha_.Data) Alpha = Alpha_.At(X, Y);
            }
            for (int C = 0; C < Channels_; ++C) {
                const int Value = std::clamp(Colour[C], 0, 255);
                Row[X * Channels_ + C] = Premultiplied_ ? static_cast<std::uint8_t>(std::min(255, Value + 255 - Alpha))
                                                        : OverWhite(Value, Alpha);
            }
        }
    }

private:
    // The decoders allocate for the sizes the coded data states, which may be far bigger
    // than the header's; grids and overlays take a canvas each, beside the tiles being
    // decoded into them, TileThreads at a time.
    void CheckMemory() const {
        const std::string& Path = File_.Path();
        if (Sizes_.PartMissing) FailDamaged(Path, "HEIF");
        if (Sizes_.Unread || Sizes_.NestedCanvases)
            FailUnsupported(Path, "is a kind of HEIF picture that cannot be converted; save it as JPEG or PNG first.");
        // A decoder's working memory for one picture with libheif's planes of it, measured
        // at 4.4 bytes a pixel for HEVC and 6.8 for AV1 at 8 bits a sample, from 12 to 48
        // megapixels (taken as twice that above 8 bits).
        const int Wide = heif_image_handle_get_luma_bits_per_pixel(Handle_) > 8 ? 2 : 1;
        const double Decoded = Wide * ((Sizes_.Av1 ? 7 : 5) + (heif_image_handle_has_alpha_channel(Handle_) ? 2 : 0));
        // A canvas: three colour planes and alpha.
        const double Canvas = Wide * 4;
        const auto Pixels = [](const CodedSize& S) { return static_cast<double>(S.Width) * S.Height; };
        CheckWholePicture(Path, static_cast<std::uint64_t>(StoredWidth_), static_cast<std::uint64_t>(StoredHeight_),
                          Decoded);
        CodedSize Largest{static_cast<std::uint32_t>(StoredWidth_), static_cast<std::uint32_t>(StoredHeight_)};
        double LargestCoded = 0, CanvasBytes = 0;
        for (const CodedSize& Coded : Sizes_.Coded) {
            if (Coded.Width == 0 || Coded.Height == 0) continue;
            CheckWholePicture(Path, Coded.Width, Coded.Height, Decoded);
            LargestCoded = std::max(LargestCoded, Pixels(Coded));
        }
        for (const CodedSize& Size : Sizes_.Canvases) {
            if (Size.Width == 0 || Size.Height == 0) continue;
            CheckWholePicture(Path, Size.Width, Size.Height, Canvas);
            CanvasBytes += Pixels(Size) * Canvas;
            if (Pixels(Size) > Pixels(Largest)) Largest = Size;
        }
        const double AtOnce = std::clamp<double>(Sizes_.MostParts, 1, TileThreads);
        if (CanvasBytes + AtOnce * LargestCoded * Decoded > static_cast<double>(MaxWholePictureBytes))
            FailTooLarge(Path, Largest.Width, Largest.Height);
    }

    Plane GetPlane(heif_channel Channel) const {
        Plane P;
        P.Data = heif_image_get_plane_readonly(Image_, Channel, &P.Stride);
        if (!P.Data) FailDamaged(File_.Path(), "HEIF");
        const int Bits = heif_image_get_bits_per_pixel_range(Image_, Channel);
        P.Wide = Channel != heif_channel_interleaved && Bits > 8 ? 1 : 0;
        P.Shift = P.Wide ? Bits - 8 : 0;
        P.Width = heif_image_get_width(Image_, Channel);
        P.Height = heif_image_get_height(Image_, Channel);
        if (P.Width <= 0 || P.Height <= 0) FailDamaged(File_.Path(), "HEIF");
        return P;
    }

    void Check(heif_error Error) const {
        if (Error.code == heif_error_Ok) return;
        const std::string& Path = File_.Path();
        if (Error.subcode == heif_suberror_End_of_data) FailCutShort(Path);
        if (Error.subcode == heif_suberror_Security_limit_exceeded ||
            Error.code == heif_error_Memory_allocation_error) {
            std::uint64_t Width = static_cast<std::uint64_t>(std::max(StoredWidth_, 0));
            std::uint64_t Height = static_cast<std::uint64_t>(std::max(StoredHeight_, 0));
            // Refused before it told the size: the largest its headers claim.
            if (Width == 0 || Height == 0)
                for (const CodedSize& Claimed : Sizes_.Claimed)
                    if (std::uint64_t{Claimed.Width} * Claimed.Height > Width * Height)
                        Width = Claimed.Width, Height = Claimed.Height;
            FailTooLarge(Path, Width, Height);
        }
        if (Error.code == heif_error_Unsupported_filetype || Error.code == heif_error_Unsupported_feature ||
            Error.code == heif_error_Decoder_plugin_error)
            FailUnsupported(Path, "is a kind of HEIF picture that cannot be converted; save it as JPEG or PNG first.");
        // A file shorter than its boxes say ends early, whatever libheif calls it.
        if (Cursor_.Offset >= File_.Size() && Error.code == heif_error_Invalid_input) FailCutShort(Path);
        FailDamaged(Path, "HEIF");
    }

    const PictureFile& File_;
    FileCursor Cursor_;
    heif_reader Reader_{};
    HeifSizes Sizes_;
    heif_context* Context_ = nullptr;
    heif_image_handle* Handle_ = nullptr;
    heif_image* Image_ = nullptr;
    Plane Luma_, Cb_, Cr_, Red_, Green_, Blue_, Alpha_, Rgba_;
    Matrix Matrix_;
    bool Premultiplied_ = false;
    int NextRow_ = 0;
};

} // namespace

std::unique_ptr<PictureReader> OpenHeifReader(const PictureFile& File) {
    auto Reader = std::make_unique<HeifReader>(File);
    Reader->Open();
    return Reader;
}

} // namespace vellora
