// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <bit>
#include <cstring>
#include <vector>

namespace vellora {

namespace {

// Decodes a BMP picture one row at a time into 8-bit gray or RGB samples. Open parses the header,
// masks and palette and settles layout, channel count and row stride; Start fixes the size and
// allocates the row buffer; ReadRow then fetches one stored row per call and unpacks it. Paletted
// pixels go through a table of RGB triples, while 16, 24 and 32-bit pixels go through four Field
// masks that widen each channel. The calls must come in that order, because ReadRow relies on
// state set by both others. Numbers are assembled byte by byte as little-endian, whatever the
// machine's own order.
std::uint32_t U32(const std::uint8_t* P) {
    return std::uint32_t{P[0]} | std::uint32_t{P[1]} << 8 | std::uint32_t{P[2]} << 16 | std::uint32_t{P[3]} << 24;
}
std::uint16_t U16(const std::uint8_t* P) {
    return static_cast<std::uint16_t>(P[0] | P[1] << 8);
}

// One channel of a bit-field pixel: where it lies and how to widen it to 8 bits.
struct Field {
    // A zero mask means the channel is absent; a nonzero Mask with Max of 0 marks one that cannot
    // be used.
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;

    // The mask 0x07E0 gives Shift 5 and Max 63. Zero returns early, since countr_zero would yield
    // 32 and shifting a 32-bit value that far is undefined.
    explicit Field(std::uint32_t M = 0) : Mask(M) {
        if (M == 0) return;
        Shift = std::countr_zero(M);
        // Only contiguous masks make sense; the widest sample taken is 16 bits.
        const std::uint32_t Bits = M >> Shift;
        // Adding 1 to a run of ones clears them all, so the AND is zero only for contiguous masks:
        // 0b111 & 0b1000 is 0, but 0b1011 & 0b1100 is not.
        Max = (Bits & (Bits + 1)) == 0 && Bits <= 0xFFFF ? Bits : 0;
    }
    bool Usable() const { return Mask == 0 || Max != 0; }
    // Scales with rounding: a 5-bit sample of 16 gives (16 * 255 + 15) / 31 = 132. With Max held
    // to 0xFFFF the product fits in 32 bits.
    int Of(std::uint32_t Pixel) const {
        if (Max == 0) return 0;
        return static_cast<int>((((Pixel & Mask) >> Shift) * 255 + Max / 2) / Max);
    }
};

// Uncompressed and bit-field BMP pictures, read row by row straight from the file.
// The header's promises (palette, row size, picture data) are checked against the
// file's size before any row is read, so a file cut short is refused.
class BmpReader final : public PictureReader {
public:
    explicit BmpReader(const PictureFile& File) : File_(File) {}

    // Reads and checks the header; on failure the destructor releases what was made.
    void Open() {
        const PictureFile& File = File_;
        const std::string& Path = File.Path();
        // Room for the 14-byte file header and the largest accepted information header, so one
        // read serves every kind.
        std::uint8_t Head[14 + 124] = {};
        const std::size_t Got = File.ReadAt(0, Head, sizeof Head);
        // 26 bytes are the least that hold the file header and the smallest information header;
        // the size field must be present before it can be trusted to say how much more is needed.
        if (Got < 14 + 12) FailCutShort(Path);
        const std::uint32_t DataOffset = U32(Head + 10);
        const std::uint32_t HeaderSize = U32(Head + 14);
        if (HeaderSize != 12 && HeaderSize != 40 && HeaderSize != 52 && HeaderSize != 56 && HeaderSize != 108 &&
            HeaderSize != 124)
            FailUnsupported(Path, "is a kind of BMP picture that cannot be converted; save it as PNG first.");
        if (Got < 14 + HeaderSize) FailCutShort(Path);
        const std::uint8_t* Dib = Head + 14;
        std::int64_t Width = 0, Height = 0;
        std::uint32_t Compression = 0, ColoursUsed = 0;
        // The 12-byte header has unsigned 16-bit sizes and no compression or colour count, so
        // those two stay 0.
        if (HeaderSize == 12) {
            Width = U16(Dib + 4);
            Height = U16(Dib + 6);
            Bits_ = U16(Dib + 10);
        } else {
            // The cast through int32_t keeps the sign, and the 64-bit variables let even a height
            // of -2^31 be negated below.
            Width = static_cast<std::int32_t>(U32(Dib + 4));
            Height = static_cast<std::int32_t>(U32(Dib + 8));
            Bits_ = U16(Dib + 14);
            Compression = U32(Dib + 16);
            ColoursUsed = U32(Dib + 32);
        }
        // A negative height means the rows are stored top first; the sign must be noted before it
        // is dropped.
        TopDown_ = Height < 0;
        if (Height < 0) Height = -Height;
        if (Width <= 0 || Height <= 0) FailUnsupported(Path, "is damaged: its BMP header gives no picture size.");
        CheckPictureSize(Path, static_cast<std::uint64_t>(Width), static_cast<std::uint64_t>(Height));
        Format_ = PictureFormat::Bmp;
        StoredWidth_ = static_cast<int>(Width);
        StoredHeight_ = static_cast<int>(Height);

        const bool Paletted = Bits_ == 1 || Bits_ == 2 || Bits_ == 4 || Bits_ == 8;
        const bool Direct = Bits_ == 16 || Bits_ == 24 || Bits_ == 32;
        if (!Paletted && !Direct) FailDamaged(Path, "BMP");
        std::uint64_t TableEnd = 14 + HeaderSize;   // where the masks or the palette end
        if (Compression == 3 || Compression == 6) { // bit fields
            if (Bits_ != 16 && Bits_ != 32) FailDamaged(Path, "BMP");
            const int Masks = Compression == 6 ? 4 : 3;
            std::uint8_t MaskBytes[16] = {};
            // After a 40-byte header the masks follow as separate data, so three of them move
            // TableEnd from 54 to 66. Larger headers contain them at offset 40, and a 52-byte one
            // has no alpha mask.
            if (HeaderSize == 40) {
                if (File.ReadAt(TableEnd, MaskBytes, 4 * Masks) < 4u * Masks) FailCutShort(Path);
                TableEnd += 4 * Masks;
            } else {
                std::memcpy(MaskBytes, Dib + 40, HeaderSize >= 56 ? 16 : 12);
                if (Compression == 3 && HeaderSize < 56) std::memset(MaskBytes + 12, 0, 4);
            }
            Red_ = Field(U32(MaskBytes));
            Green_ = Field(U32(MaskBytes + 4));
            Blue_ = Field(U32(MaskBytes + 8));
            Alpha_ = Field(U32(MaskBytes + 12));
            if (!Red_.Usable() || !Green_.Usable() || !Blue_.Usable() || !Alpha_.Usable()) FailDamaged(Path, "BMP");
        } else if (Compression == 0) {
            // Without bit fields the layouts are fixed: 5 bits per channel for 16-bit pixels, a
            // byte each for 32-bit ones. Alpha_ stays absent, so the fourth byte is ignored.
            if (Bits_ == 16) Red_ = Field(0x7C00), Green_ = Field(0x03E0), Blue_ = Field(0x001F);
            if (Bits_ == 32) Red_ = Field(0xFF0000), Green_ = Field(0xFF00), Blue_ = Field(0xFF);
        } else if (Compression == 1 || Compression == 2) {
            FailUnsupported(Path, "is a run-length compressed BMP picture, which cannot be converted; "
                                  "save it as PNG or as an uncompressed BMP first.");
        } else {
            FailUnsupported(Path, "is a kind of BMP picture that cannot be converted; save it as PNG first.");
        }
        if (Direct && Compression == 0 && Bits_ == 24)
            Red_ = Field(0xFF0000), Green_ = Field(0xFF00), Blue_ = Field(0xFF);

        if (Paletted) {
            const std::uint32_t Max = 1u << Bits_;
            // A count of 0 stands for a full table, and a larger one is capped at what an index
            // can reach: 256 entries for 8 bits.
            const std::uint32_t Count = ColoursUsed == 0 || ColoursUsed > Max ? Max : ColoursUsed;
            const int EntrySize = HeaderSize == 12 ? 3 : 4;
            std::vector<std::uint8_t> Table(static_cast<std::size_t>(Count) * EntrySize);
            if (File.ReadAt(TableEnd, Table.data(), Table.size()) < Table.size()) FailCutShort(Path);
            // Indexes past the table show black, as they do elsewhere.
            Palette_.assign(Max * 3, 0);
            bool Gray = true;
            for (std::uint32_t I = 0; I < Count; ++I) {
                const std::uint8_t* E = &Table[static_cast<std::size_t>(I) * EntrySize];
                // Entries lie in the file as blue, green, red and are turned round here, so
                // ReadRow can copy them as they are.
                Palette_[I * 3] = E[2], Palette_[I * 3 + 1] = E[1], Palette_[I * 3 + 2] = E[0];
                Gray = Gray && E[0] == E[1] && E[1] == E[2];
            }
            // One channel needs a full table of grays; a short table gives three. ReadRow writes
            // its samples by this choice.
            Channels_ = Gray && Count == Max ? 1 : 3;
            TableEnd += Table.size();
        }
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4
        // gives 16 bytes.
        Stride_ = (static_cast<std::uint64_t>(Width) * Bits_ + 31) / 32 * 4;
        // Pixels may not begin inside the headers, masks or palette.
        if (DataOffset < TableEnd) FailDamaged(Path, "BMP");
        DataOffset_ = DataOffset;
        // The last row may lack its padding; every pixel must be there.
        const std::uint64_t LastRow = (static_cast<std::uint64_t>(Width) * Bits_ + 7) / 8;
        if (DataOffset_ + Stride_ * (Height - 1) + LastRow > File.Size()) FailCutShort(Path);
    }

    // The wanted size is ignored because rows come only at stored size.
    void Start(int, int) override {
        Width_ = StoredWidth_;
        Height_ = StoredHeight_;
        Packed_.resize(Stride_);
    }

    void ReadRow(std::uint8_t* Row) override {
        // Bottom-up files are read from the far end: with a height of 3 the stored rows are taken
        // as 2, 1, 0.
        const int Y = TopDown_ ? NextRow_ : Height_ - 1 - NextRow_;
        ++NextRow_;
        const std::uint64_t At = DataOffset_ + Stride_ * static_cast<std::uint64_t>(Y);
        // The last row may come back without its padding, so the buffer is cleared first and only
        // Need bytes are demanded.
        std::memset(Packed_.data(), 0, Packed_.size());
        const std::uint64_t Need = (static_cast<std::uint64_t>(Width_) * Bits_ + 7) / 8;
        if (File_.ReadAt(At, Packed_.data(), Packed_.size()) < Need) FailCutShort(File_.Path());
        const std::uint8_t* P = Packed_.data();
        for (int X = 0; X < Width_; ++X) {
            if (!Palette_.empty()) {
                const int PerByte = 8 / Bits_;
                const int Byte = P[X / PerByte];
                // The leftmost pixel sits in the highest bits. At 4 bits, X = 3 falls in byte 1
                // with a shift of 8 - 4 * 2 = 0, the low half.
                const int Shift = 8 - Bits_ * (X % PerByte + 1);
                const int Index = (Byte >> Shift) & ((1 << Bits_) - 1);
                if (Channels_ == 1)
                    Row[X] = Palette_[Index * 3];
                else
                    std::memcpy(Row + X * 3, &Palette_[Index * 3], 3);
                continue;
            }
            const std::size_t Bytes = Bits_ / 8;
            std::uint32_t Pixel = 0;
            for (std::size_t B = 0; B < Bytes; ++B) Pixel |= std::uint32_t{P[X * Bytes + B]} << (8 * B);
            // An absent alpha mask must mean opaque; Of would return 0 and turn the picture white.
            const int Alpha = Alpha_.Mask ? Alpha_.Of(Pixel) : 255;
            Row[X * 3] = OverWhite(Red_.Of(Pixel), Alpha);
            Row[X * 3 + 1] = OverWhite(Green_.Of(Pixel), Alpha);
            Row[X * 3 + 2] = OverWhite(Blue_.Of(Pixel), Alpha);
        }
    }

private:
    // Held by reference, so the file must outlive the reader.
    const PictureFile& File_;
    int Bits_ = 0;
    bool TopDown_ = false;
    std::uint64_t Stride_ = 0;
    std::uint64_t DataOffset_ = 0;
    Field Red_, Green_, Blue_, Alpha_;
    std::vector<std::uint8_t> Palette_;
    std::vector<std::uint8_t> Packed_;
    int NextRow_ = 0;
};

} // namespace

std::unique_ptr<PictureReader> OpenBmpReader(const PictureFile& File) {
    auto Reader = std::make_unique<BmpReader>(File);
    Reader->Open();
    return Reader;
}

} // namespace vellora
