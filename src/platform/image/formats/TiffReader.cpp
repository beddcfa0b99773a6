// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vellora {

namespace {

// libtiff reads through these, over our own open file; it never maps it.
extern "C" tmsize_t TiffRead(thandle_t Handle, void* Into, tmsize_t Count) {
    // The handle is the reader's own Cursor_, as passed to TIFFClientOpenExt in Open.
    auto* Cursor = static_cast<FileCursor*>(Handle);
    // An exception must not unwind through libtiff's C frames, so a failed read is turned into -1,
    // the error value libtiff expects from a read callback.
    try {
        return static_cast<tmsize_t>(Cursor->Read(Into, static_cast<std::size_t>(Count)));
    } catch (const EPictureError&) {
        return -1;
    }
}
extern "C" tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    // The file is opened for reading only, so a write is refused.
    return -1;
}
// Moves the cursor without touching the file; a position past the end is accepted here. An unknown
// Whence leaves the position as it was.
extern "C" toff_t TiffSeek(thandle_t Handle, toff_t Offset, int Whence) {
    auto* Cursor = static_cast<FileCursor*>(Handle);
    if (Whence == SEEK_SET)
        Cursor->Offset = Offset;
    else if (Whence == SEEK_CUR)
        Cursor->Offset += Offset;
    else if (Whence == SEEK_END)
        Cursor->Offset = Cursor->File->Size() + Offset;
    return Cursor->Offset;
}
// TIFFClose calls this, but the open file belongs to the PictureFile, so there is nothing to
// close.
extern "C" int TiffClose(thandle_t) {
    return 0;
}
extern "C" toff_t TiffSize(thandle_t Handle) {
    return static_cast<FileCursor*>(Handle)->File->Size();
}
extern "C" int TiffMap(thandle_t, void**, toff_t*) {
    // Zero means that no mapping was made, which sends libtiff to TiffRead instead.
    return 0;
}
extern "C" void TiffUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages are kept from the user; only that there was one matters.
extern "C" int OnTiffError(TIFF*, void* Failed, const char*, const char*, va_list) {
    *static_cast<bool*>(Failed) = true;
    // Nonzero marks the message as handled, so libtiff does not pass it on to its global handler,
    // which would print it.
    return 1;
}
// Warnings are swallowed without raising the failure flag, so a picture that only draws warnings
// is still read.
extern "C" int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Whether the header points past the end of the file for its first directory.
bool FirstDirectoryIsMissing(const PictureFile& File) {
    // Starts as zeros, so the bytes a very short file lacks have a defined value.
    std::uint8_t Head[16] = {};
    const std::size_t Got = File.ReadAt(0, Head, sizeof Head);
    const bool Little = Head[0] == 'I';
    // Puts together a number in the file's byte order, lowest byte first. In a big-endian file
    // with 00 00 01 00 at offset 4, Number(4, 4) takes Head[7] = 0, then Head[6] = 1 shifted by 8,
    // giving 256.
    auto Number = [&](int At, int Bytes) {
        std::uint64_t Value = 0;
        for (int I = 0; I < Bytes; ++I) {
            const std::uint64_t Byte = Head[At + (Little ? I : Bytes - 1 - I)];
            Value |= Byte << (8 * I);
        }
        return Value;
    };
    // BigTIFF has version 43, in the third or fourth byte depending on byte order. Its header is
    // 16 bytes with an 8-byte directory offset at 8; the classic one is 8 bytes with a 4-byte
    // offset at 4.
    const bool Big = Head[2] == 43 || Head[3] == 43;
    if (Got < (Big ? 16u : 8u)) return true;
    // An offset equal to the size is missing too: in a file of 1000 bytes the last byte is at 999.
    return (Big ? Number(8, 8) : Number(4, 4)) >= File.Size();
}

// The first page of a TIFF file, through libtiff's RGBA interface (every photometric
// kind, bit depth and compression libtiff knows), one strip or row of tiles at a time.
class TiffReader final : public PictureReader {
public:
    explicit TiffReader(const PictureFile& File) : File_(File) {}

    // Reads and checks the header; on failure the destructor releases what was made.
    void Open() {
        const PictureFile& File = File_;
        const std::string& Path = File.Path();
        // libtiff keeps the addresses of Cursor_ and Failed_ until TIFFClose, so the reader must
        // stay at one place in memory once opened.
        Cursor_.File = &File;
        TIFFOpenOptions* Options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(Options, static_cast<tmsize_t>(MaxWholePictureBytes));
        TIFFOpenOptionsSetErrorHandlerExtR(Options, OnTiffError, &Failed_);
        TIFFOpenOptionsSetWarningHandlerExtR(Options, OnTiffWarning, nullptr);
        // The "m" in the mode turns memory mapping off.
        Tiff_ = TIFFClientOpenExt(Path.c_str(), "rm", &Cursor_, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                  TiffMap, TiffUnmap, Options);
        TIFFOpenOptionsFree(Options);
        if (!Tiff_) {
            // Looked at only once opening has failed, to tell a file that ends too early from one
            // that is damaged.
            if (FirstDirectoryIsMissing(File)) FailCutShort(Path);
            FailDamaged(Path, "TIFF");
        }
        Format_ = PictureFormat::Tiff;
        std::uint32_t W = 0, H = 0;
        TIFFGetField(Tiff_, TIFFTAG_IMAGEWIDTH, &W);
        TIFFGetField(Tiff_, TIFFTAG_IMAGELENGTH, &H);
        // Both stay 0 if their tags are absent. The check comes before the casts to int and before
        // H serves as the upper bound of the clamp below.
        CheckPictureSize(Path, W, H);
        StoredWidth_ = static_cast<int>(W);
        StoredHeight_ = static_cast<int>(H);
        std::uint16_t Orientation = ORIENTATION_TOPLEFT;
        TIFFGetFieldDefaulted(Tiff_, TIFFTAG_ORIENTATION, &Orientation);
        // Values outside 1 to 8 have no meaning in TIFF and count as 1, upright.
        Orientation_ = Orientation >= 1 && Orientation <= 8 ? Orientation : 1;

        // Every strip or tile the header names must lie within the file.
        const std::uint32_t Pieces = TIFFIsTiled(Tiff_) ? TIFFNumberOfTiles(Tiff_) : TIFFNumberOfStrips(Tiff_);
        for (std::uint32_t I = 0; I < Pieces; ++I) {
            int Error = 0;
            const std::uint64_t Offset = TIFFGetStrileOffsetWithErr(Tiff_, I, &Error);
            const std::uint64_t Count = TIFFGetStrileByteCountWithErr(Tiff_, I, &Error);
            if (Error != 0) FailDamaged(Path, "TIFF");
            // Written as a subtraction because Offset + Count could wrap around in 64 bits. With a
            // size of 1000, an offset of 900 and a count of 200, 200 > 100 fails.
            if (Offset > File.Size() || Count > File.Size() - Offset) FailCutShort(Path);
        }

        char Message[1024] = {};
        if (!TIFFRGBAImageOK(Tiff_, Message) || !TIFFRGBAImageBegin(&Image_, Tiff_, 1, Message))
            FailUnsupported(Path, "is a kind of TIFF picture that cannot be converted; save it as PNG or JPEG first.");
        // Set only after TIFFRGBAImageBegin has succeeded, so that the destructor never ends an
        // image that was not begun.
        Begun_ = true;
        std::uint16_t Photometric = PHOTOMETRIC_RGB;
        TIFFGetFieldDefaulted(Tiff_, TIFFTAG_PHOTOMETRIC, &Photometric);
        const bool GrayKind = Photometric == PHOTOMETRIC_MINISBLACK || Photometric == PHOTOMETRIC_MINISWHITE;
        Channels_ = GrayKind ? 1 : 3;
        // Rows come as stored; the orientation is applied to the scaled picture.
        Image_.req_orientation = ORIENTATION_TOPLEFT;
        // With the two orientations alike, libtiff finds nothing to flip.
        Image_.orientation = ORIENTATION_TOPLEFT;
        std::uint32_t Chunk = 0;
        if (TIFFIsTiled(Tiff_))
            TIFFGetField(Tiff_, TIFFTAG_TILELENGTH, &Chunk);
        else
            TIFFGetFieldDefaulted(Tiff_, TIFFTAG_ROWSPERSTRIP, &Chunk);
        // Without the tag, rows per strip defaults to 4294967295, meaning one strip for
        // everything; a picture of 600 rows then gets 600. A 0 becomes 1, so that ReadRow always
        // advances.
        Chunk_ = static_cast<int>(std::clamp<std::uint32_t>(Chunk, 1, H));
    }
    ~TiffReader() override {
        // The image refers to the open TIFF, so it has to be ended before the file is closed.
        if (Begun_) TIFFRGBAImageEnd(&Image_);
        if (Tiff_) TIFFClose(Tiff_);
    }

    // Both arguments are ignored: rows are delivered at the stored size.
    void Start(int, int) override {
        Width_ = StoredWidth_;
        Height_ = StoredHeight_;
        // One strip (or row of tiles) decoded and its RGBA pixels.
        CheckWholePicture(File_.Path(), static_cast<std::uint64_t>(Width_), static_cast<std::uint64_t>(Chunk_), 8);
        Raster_.resize(static_cast<std::size_t>(Width_) * Chunk_);
    }

    // Needs Start first, and may be called at most Height_ times.
    void ReadRow(std::uint8_t* Row) override {
        // True on the first call, as both are 0, and again whenever the chunk is used up. With 100
        // rows in chunks of 16, the refills come at rows 0, 16 and so on to 96, the last holding 4
        // rows.
        if (NextRow_ == ChunkEnd_) {
            const int Rows = std::min(Chunk_, Height_ - NextRow_);
            Image_.row_offset = NextRow_;
            Image_.col_offset = 0;
            // Failed_ is tested as well because libtiff can report an error and still return
            // success. It is never reset, so an error reported during Open also ends the reading
            // here.
            if (!TIFFRGBAImageGet(&Image_, Raster_.data(), static_cast<std::uint32_t>(Width_),
                                  static_cast<std::uint32_t>(Rows)) ||
                Failed_)
                FailDamaged(File_.Path(), "TIFF");
            ChunkStart_ = NextRow_;
            ChunkEnd_ = NextRow_ + Rows;
        }
        const std::uint32_t* From = Raster_.data() + static_cast<std::size_t>(NextRow_ - ChunkStart_) * Width_;
        ++NextRow_;
        for (int X = 0; X < Width_; ++X) {
            // libtiff hands out alpha premultiplied: over white, add the paper left uncovered.
            const std::uint32_t P = From[X];
            // Pure red at alpha 128 arrives as (128, 0, 0): 127 is uncovered, so it becomes (255,
            // 127, 127). The cap at 255 keeps a colour larger than its alpha from wrapping around
            // in the byte.
            const int Uncovered = 255 - static_cast<int>(TIFFGetA(P));
            auto Lay = [&](std::uint32_t C) { return static_cast<std::uint8_t>(std::min(255, int(C) + Uncovered)); };
            if (Channels_ == 1) {
                // For gray kinds red, green and blue are equal, so one of them is enough.
                Row[X] = Lay(TIFFGetR(P));
            } else {
                Row[X * 3] = Lay(TIFFGetR(P));
                Row[X * 3 + 1] = Lay(TIFFGetG(P));
                Row[X * 3 + 2] = Lay(TIFFGetB(P));
            }
        }
    }

private:
    const PictureFile& File_;
    FileCursor Cursor_;
    bool Failed_ = false;
    TIFF* Tiff_ = nullptr;
    TIFFRGBAImage Image_{};
    bool Begun_ = false;
    int Chunk_ = 1;
    // Raster_ holds the rows from ChunkStart_ up to but not including ChunkEnd_; NextRow_ is the
    // row to hand out next.
    int ChunkStart_ = 0, ChunkEnd_ = 0, NextRow_ = 0;
    std::vector<std::uint32_t> Raster_;
};

} // namespace

std::unique_ptr<PictureReader> OpenTiffReader(const PictureFile& File) {
    auto Reader = std::make_unique<TiffReader>(File);
    // Opening is a step apart from construction because a constructor that throws never runs its
    // own destructor, and libtiff's handles would leak.
    Reader->Open();
    return Reader;
}

} // namespace vellora
