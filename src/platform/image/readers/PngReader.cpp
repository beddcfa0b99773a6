// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ExifOrientation.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace vellora {

namespace {

enum class Stop { None, CutShort, Damaged, TooLarge };

// The largest chunk kept besides the picture data (profiles, text, EXIF).
constexpr png_alloc_size_t MaxChunkBytes = 16 << 20;

// Everything libpng's callbacks reach, kept apart from objects with destructors.
struct PngState {
    FileCursor Cursor;
    Stop Why = Stop::None;
};

extern "C" void ReadData(png_structp Png, png_bytep Into, png_size_t Count) {
    auto* State = static_cast<PngState*>(png_get_io_ptr(Png));
    std::size_t Got = 0;
    try {
        Got = State->Cursor.Read(Into, Count);
    } catch (const EPictureError&) {
        Got = 0;
    }
    if (Got < Count) {
        State->Why = Stop::CutShort;
        png_error(Png, "cut short");
    }
}

extern "C" void OnError(png_structp Png, png_const_charp Message) {
    auto* State = static_cast<PngState*>(png_get_error_ptr(Png));
    if (State->Why == Stop::None)
        State->Why = std::strstr(Message, "exceeds user limit") || std::strstr(Message, "too large") ? Stop::TooLarge
                                                                                                     : Stop::Damaged;
    png_longjmp(Png, 1);
}

extern "C" void OnWarning(png_structp, png_const_charp) {}

// Whether the file closes with a whole IEND chunk: then a read past its end comes
// from a damaged length inside it, not from a file cut short.
bool EndsWithClosingChunk(const PictureFile& File) {
    static constexpr std::uint8_t Iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::uint8_t Tail[12];
    return File.Size() >= 8 + sizeof Tail && File.ReadAt(File.Size() - sizeof Tail, Tail, sizeof Tail) == sizeof Tail &&
           std::memcmp(Tail, Iend, sizeof Tail) == 0;
}

[[noreturn]] void FailReadPastEnd(const PictureFile& File) {
    if (EndsWithClosingChunk(File)) FailDamaged(File.Path(), "PNG");
    FailCutShort(File.Path());
}

// Walks the chunks before the picture data: each must lie within the file (so a
// length field cannot make libpng allocate more than the file holds, as it does for
// eXIf), and an eXIf chunk larger than MaxChunkBytes is reported so that it can be
// skipped.
bool HasHugeExif(const PictureFile& File) {
    std::uint64_t At = 8;
    for (;;) {
        std::uint8_t Head[8];
        if (File.ReadAt(At, Head, sizeof Head) < sizeof Head) FailReadPastEnd(File);
        const std::uint32_t Length = std::uint32_t{Head[0]} << 24 | std::uint32_t{Head[1]} << 16 |
                                     std::uint32_t{Head[2]} << 8 | std::uint32_t{Head[3]};
        if (Length > 0x7FFFFFFFu) FailDamaged(File.Path(), "PNG");
        if (std::memcmp(Head + 4, "IDAT", 4) == 0) return false;
        if (At + 12 + Length > File.Size()) FailReadPastEnd(File);
        if (std::memcmp(Head + 4, "eXIf", 4) == 0 && Length > MaxChunkBytes) return true;
        if (std::memcmp(Head + 4, "IEND", 4) == 0) return false;
        At += 12 + std::uint64_t{Length};
    }
}

class PngReader final : public PictureReader {
public:
    explicit PngReader(const PictureFile& File) : File_(File) {}

    // Reads and checks the header; on failure the destructor releases what was made.
    void Open() {
        const PictureFile& File = File_;
        State_.Cursor.File = &File;
        Png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &State_, OnError, OnWarning);
        if (Png_) Info_ = png_create_info_struct(Png_);
        if (!Png_ || !Info_) throw EPictureError(Quoted(File.Path()) + " cannot be read: out of memory.");
        png_set_read_fn(Png_, &State_, ReadData);
        png_set_user_limits(Png_, MaxSide, MaxSide);
        // Chunks other than the picture data are read whole: a length field claiming
        // gigabytes must not become an allocation of gigabytes.
        png_set_chunk_malloc_max(Png_, MaxChunkBytes);
        if (HasHugeExif(File)) {
            static const png_byte Exif[] = {'e', 'X', 'I', 'f', 0};
            png_set_keep_unknown_chunks(Png_, PNG_HANDLE_CHUNK_NEVER, Exif, 1);
        }
        if (!ReadHeader()) Fail();
        Format_ = PictureFormat::Png;
        CheckPictureSize(File.Path(), png_get_image_width(Png_, Info_), png_get_image_height(Png_, Info_));
        StoredWidth_ = static_cast<int>(png_get_image_width(Png_, Info_));
        StoredHeight_ = static_cast<int>(png_get_image_height(Png_, Info_));
        const int Type = png_get_color_type(Png_, Info_);
        Channels_ = (Type & PNG_COLOR_MASK_COLOR) ? 3 : 1;
#ifdef PNG_eXIf_SUPPORTED
        png_uint_32 ExifSize = 0;
        png_bytep Exif = nullptr;
        if (png_get_eXIf_1(Png_, Info_, &ExifSize, &Exif) != 0 && Exif) {
            // The eXIf chunk holds the TIFF structure without the "Exif" prefix of JPEG.
            std::vector<std::uint8_t> Segment = {'E', 'x', 'i', 'f', 0, 0};
            Segment.insert(Segment.end(), Exif, Exif + ExifSize);
            Orientation_ = ReadExifOrientation(Segment.data(), Segment.size());
        }
#endif
    }
    ~PngReader() override {
        png_destroy_read_struct(&Png_, Info_ ? &Info_ : nullptr, nullptr);
    }

    void Start(int, int) override {
        Width_ = StoredWidth_;
        Height_ = StoredHeight_;
        int Passes = 1;
        if (!Prepare(Passes)) Fail();
        Samples_ = static_cast<int>(png_get_channels(Png_, Info_));
        Decoded_.resize(static_cast<std::size_t>(Width_) * Samples_);
        if (Passes > 1) {
            // An interlaced picture is complete only after its last pass: read it whole.
            CheckWholePicture(File_.Path(), Width_, Height_, Samples_);
            Whole_.resize(static_cast<std::size_t>(Width_) * Height_ * Samples_);
            if (!ReadWhole()) Fail();
        }
    }

    void ReadRow(std::uint8_t* Row) override {
        const std::uint8_t* From = nullptr;
        if (!Whole_.empty()) {
            From = Whole_.data() + static_cast<std::size_t>(NextRow_) * Width_ * Samples_;
        } else {
            if (!ReadOne()) Fail();
            From = Decoded_.data();
        }
        ++NextRow_;
        const bool Alpha = Samples_ == Channels_ + 1;
        if (!Alpha) {
            std::memcpy(Row, From, static_cast<std::size_t>(Width_) * Channels_);
            return;
        }
        for (int X = 0; X < Width_; ++X) {
            const std::uint8_t* Px = From + static_cast<std::size_t>(X) * Samples_;
            for (int C = 0; C < Channels_; ++C) Row[X * Channels_ + C] = OverWhite(Px[C], Px[Channels_]);
        }
    }

private:
    bool ReadHeader() {
        if (setjmp(png_jmpbuf(Png_)) != 0) return false;
        png_read_info(Png_, Info_);
        return true;
    }

    bool Prepare(int& Passes) {
        if (setjmp(png_jmpbuf(Png_)) != 0) return false;
        png_set_expand(Png_); // palette to RGB, small grays to 8 bits, tRNS to alpha
        png_set_scale_16(Png_);
        Passes = png_set_interlace_handling(Png_);
        png_read_update_info(Png_, Info_);
        return true;
    }

    bool ReadOne() {
        if (setjmp(png_jmpbuf(Png_)) != 0) return false;
        png_read_row(Png_, Decoded_.data(), nullptr);
        return true;
    }

    bool ReadWhole() {
        if (setjmp(png_jmpbuf(Png_)) != 0) return false;
        Rows_.resize(static_cast<std::size_t>(Height_));
        for (int Y = 0; Y < Height_; ++Y) Rows_[Y] = Whole_.data() + static_cast<std::size_t>(Y) * Width_ * Samples_;
        png_read_image(Png_, Rows_.data());
        return true;
    }

    [[noreturn]] void Fail() const {
        switch (State_.Why) {
        case Stop::CutShort: FailReadPastEnd(File_);
        case Stop::TooLarge:
            FailTooLarge(File_.Path(), png_get_image_width(Png_, Info_), png_get_image_height(Png_, Info_));
        default: FailDamaged(File_.Path(), "PNG");
        }
    }

    const PictureFile& File_;
    PngState State_;
    png_structp Png_ = nullptr;
    png_infop Info_ = nullptr;
    int Samples_ = 3;
    int NextRow_ = 0;
    std::vector<std::uint8_t> Decoded_;
    std::vector<std::uint8_t> Whole_;
    std::vector<png_bytep> Rows_;
};

} // namespace

std::unique_ptr<PictureReader> OpenPngReader(const PictureFile& File) {
    auto Reader = std::make_unique<PngReader>(File);
    Reader->Open();
    return Reader;
}

} // namespace vellora
