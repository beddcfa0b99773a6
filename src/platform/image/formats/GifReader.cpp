// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellora {

namespace {

// Decodes the first frame of a GIF through giflib and hands it out row by row as gray or RGB
// samples. Opening walks the records up to the first image, then settles the size, the palette and
// the channel count. Starting decodes the whole frame into palette indexes, and each row read
// afterwards looks its indexes up in that palette. giflib pulls its bytes through a callback,
// which also notes whether the input ran out, so that a failure can be told as a cut-short file or
// a damaged one.
struct GifInput {
    FileCursor Cursor;
    bool Ended = false;
};

// giflib is C code, so no exception may pass through it: a read that raises is reported as zero
// bytes, which giflib takes as a failed read.
extern "C" int ReadGif(GifFileType* Gif, GifByteType* Into, int Count) {
    auto* Input = static_cast<GifInput*>(Gif->UserData);
    std::size_t Got = 0;
    try {
        Got = Input->Cursor.Read(Into, static_cast<std::size_t>(Count));
    } catch (const EPictureError&) {
        Got = 0;
    }
    if (Got < static_cast<std::size_t>(Count)) Input->Ended = true;
    return static_cast<int>(Got);
}

// The first frame of a GIF file on its logical screen. Parts of the screen the frame
// leaves out, and its transparent colour, show the white paper.
class GifReader final : public PictureReader {
public:
    explicit GifReader(const PictureFile& File) : File_(File) {}

    // Reads and checks the header; on failure the destructor releases what was made.
    void Open() {
        const PictureFile& File = File_;
        Input_.Cursor.File = &File;
        int Error = 0;
        Gif_ = DGifOpen(&Input_, ReadGif, &Error);
        if (!Gif_) Fail();
        Format_ = PictureFormat::Gif;
        // This value is negative, so without a graphics control block the range check below leaves
        // the palette alone.
        int Transparent = NO_TRANSPARENT_COLOR;
        // Records up to the first picture: extensions may say which colour is transparent.
        for (;;) {
            GifRecordType Type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(Gif_, &Type) == GIF_ERROR) Fail();
            if (Type == IMAGE_DESC_RECORD_TYPE) break;
            if (Type == TERMINATE_RECORD_TYPE) FailDamaged(File.Path(), "GIF");
            if (Type != EXTENSION_RECORD_TYPE) continue;
            int Code = 0;
            GifByteType* Block = nullptr;
            if (DGifGetExtension(Gif_, &Code, &Block) == GIF_ERROR) Fail();
            // Block[0] holds the length of the data, which starts at Block + 1.
            if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4) {
                GraphicsControlBlock Control;
                if (DGifExtensionToGCB(Block[0], Block + 1, &Control) == GIF_OK) Transparent = Control.TransparentColor;
            }
            // An extension's remaining sub-blocks must be read up to the null one before giflib
            // can find the next record.
            while (Block) {
                if (DGifGetExtensionNext(Gif_, &Block) == GIF_ERROR) Fail();
            }
        }
        if (DGifGetImageDesc(Gif_) == GIF_ERROR) Fail();
        const GifImageDesc& Frame = Gif_->Image;
        if (Frame.Width <= 0 || Frame.Height <= 0 || Frame.Left < 0 || Frame.Top < 0) FailDamaged(File.Path(), "GIF");
        // A screen smaller than its first frame grows to hold it.
        StoredWidth_ = std::max(Gif_->SWidth, Frame.Left + Frame.Width);
        // A screen 100 high with a frame 90 high at Top 30 becomes 120 high, so ReadRow never
        // writes a frame row outside the picture.
        StoredHeight_ = std::max(Gif_->SHeight, Frame.Top + Frame.Height);
        CheckPictureSize(File.Path(), static_cast<std::uint64_t>(StoredWidth_),
                         static_cast<std::uint64_t>(StoredHeight_));
        // The frame's own colour map takes precedence over the screen's.
        const ColorMapObject* Map = Frame.ColorMap ? Frame.ColorMap : Gif_->SColorMap;
        if (!Map || !Map->Colors || Map->ColorCount <= 0) FailDamaged(File.Path(), "GIF");
        // Indexes the map does not hold show black; the transparent one shows white.
        Palette_.assign(256 * 3, 0);
        bool Gray = true;
        for (int I = 0; I < std::min(Map->ColorCount, 256); ++I) {
            const GifColorType& C = Map->Colors[I];
            Palette_[I * 3] = C.Red, Palette_[I * 3 + 1] = C.Green, Palette_[I * 3 + 2] = C.Blue;
            Gray = Gray && C.Red == C.Green && C.Green == C.Blue;
        }
        // Done after the map is copied, which would otherwise overwrite the white. White is gray
        // too, so Gray still holds.
        if (Transparent >= 0 && Transparent < 256) std::fill_n(&Palette_[Transparent * 3], 3, 255);
        Channels_ = Gray ? 1 : 3;
    }
    ~GifReader() override {
        int Error = 0;
        if (Gif_) DGifCloseFile(Gif_, &Error);
    }

    // The requested size goes unused: rows come out at the stored size.
    void Start(int, int) override {
        Width_ = StoredWidth_;
        Height_ = StoredHeight_;
        const GifImageDesc& Frame = Gif_->Image;
        // Interlaced frames come in four passes, so the frame is read whole (one byte a pixel).
        CheckWholePicture(File_.Path(), static_cast<std::uint64_t>(Frame.Width),
                          static_cast<std::uint64_t>(Frame.Height), 1);
        Indexes_.resize(static_cast<std::size_t>(Frame.Width) * Frame.Height);
        auto Line = [&](int Y) {
            if (DGifGetLine(Gif_, Indexes_.data() + static_cast<std::size_t>(Y) * Frame.Width, Frame.Width) ==
                GIF_ERROR)
                Fail();
        };
        if (Frame.Interlace) {
            // A frame 10 rows high arrives as rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            static const int Offsets[] = {0, 4, 2, 1}, Steps[] = {8, 8, 4, 2};
            for (int Pass = 0; Pass < 4; ++Pass)
                for (int Y = Offsets[Pass]; Y < Frame.Height; Y += Steps[Pass]) Line(Y);
        } else {
            for (int Y = 0; Y < Frame.Height; ++Y) Line(Y);
        }
    }

    void ReadRow(std::uint8_t* Row) override {
        // Rows can only be taken in order, from the top, once Start has filled Indexes_.
        const int Y = NextRow_++;
        const GifImageDesc& Frame = Gif_->Image;
        std::memset(Row, 255, static_cast<std::size_t>(Width_) * Channels_);
        if (Y < Frame.Top || Y >= Frame.Top + Frame.Height) return;
        const GifPixelType* From = Indexes_.data() + static_cast<std::size_t>(Y - Frame.Top) * Frame.Width;
        for (int X = 0; X < Frame.Width; ++X) {
            // An index is one byte, so the furthest entry starts at 255 × 3 = 765 and ends within
            // the 768 bytes of Palette_.
            const std::uint8_t* Colour = &Palette_[From[X] * 3];
            if (Channels_ == 1)
                Row[Frame.Left + X] = Colour[0];
            else
                std::memcpy(Row + (Frame.Left + X) * 3, Colour, 3);
        }
    }

private:
    // Input_.Ended is tested first because giflib's failure alone does not tell a short file from
    // a bad one.
    [[noreturn]] void Fail() const {
        if (Input_.Ended) FailCutShort(File_.Path());
        FailDamaged(File_.Path(), "GIF");
    }

    // Held by reference, so the file must outlive the reader.
    const PictureFile& File_;
    // giflib keeps this member's address as its user data, so the reader must stay in place while
    // Gif_ is open.
    GifInput Input_;
    GifFileType* Gif_ = nullptr;
    std::vector<std::uint8_t> Palette_;
    std::vector<GifPixelType> Indexes_;
    int NextRow_ = 0;
};

} // namespace

std::unique_ptr<PictureReader> OpenGifReader(const PictureFile& File) {
    auto Reader = std::make_unique<GifReader>(File);
    Reader->Open();
    return Reader;
}

} // namespace vellora
