// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/formats/HeifSizes.h"

#include "platform/image/readers/PictureFile.h"

#include <algorithm>
#include <optional>

namespace vellora {
namespace {

constexpr std::uint64_t MetaLimit = 16u << 20;  // a 'meta' box bigger than this is not read
constexpr int UnitLimit = 1 << 16;              // NAL units walked per item
constexpr std::size_t ParameterSetLimit = 1024; // bytes of a sequence parameter set read
constexpr int SequenceParameterSet = 33;
constexpr int SequenceHeaderObu = 1;

using Bytes = std::vector<std::uint8_t>;

std::uint64_t BigEndian(const std::uint8_t* P, int Count) {
    std::uint64_t Value = 0;
    for (int I = 0; I < Count; ++I) Value = Value << 8 | P[I];
    return Value;
}

// A view of bytes that every read checks.
struct Span {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t At = 0;
    bool Failed = false;

    std::uint64_t Take(int Count) {
        if (Count == 0) return 0;
        if (Failed || Size - At < static_cast<std::size_t>(Count)) {
            Failed = true;
            return 0;
        }
        const std::uint64_t Value = BigEndian(Data + At, Count);
        At += static_cast<std::size_t>(Count);
        return Value;
    }
};

struct Box {
    std::uint32_t Type = 0;
    Span Body;
};

constexpr std::uint32_t FourCc(const char (&Name)[5]) {
    return static_cast<std::uint32_t>(Name[0]) << 24 | static_cast<std::uint32_t>(Name[1]) << 16 |
           static_cast<std::uint32_t>(Name[2]) << 8 | static_cast<std::uint32_t>(Name[3]);
}

// The boxes inside Outer's body, as far as they are well formed.
std::vector<Box> Children(Span Outer) {
    std::vector<Box> Found;
    while (Outer.Size - Outer.At >= 8) {
        const std::size_t Start = Outer.At;
        std::uint64_t Size = Outer.Take(4);
        const auto Type = static_cast<std::uint32_t>(Outer.Take(4));
        if (Size == 1)
            Size = Outer.Take(8);
        else if (Size == 0)
            Size = Outer.Size - Start;
        const std::size_t Header = Outer.At - Start;
        if (Outer.Failed || Size < Header || Size > Outer.Size - Start) break;
        Found.push_back({Type, Span{Outer.Data + Outer.At, Size - Header}});
        Outer.At = Start + Size;
    }
    return Found;
}

// An Exp-Golomb and fixed-width bit reader over a parameter set's payload.
struct Bits {
    Bytes Data;
    std::size_t Bit = 0;
    bool Failed = false;

    std::uint32_t Read(int Count) {
        std::uint32_t Value = 0;
        for (int I = 0; I < Count; ++I) {
            if (Bit >= Data.size() * 8) {
                Failed = true;
                return 0;
            }
            Value = Value << 1 | ((Data[Bit / 8] >> (7 - Bit % 8)) & 1);
            ++Bit;
        }
        return Value;
    }
    void Skip(std::size_t Count) { Bit += Count; }
    std::uint32_t Golomb() {
        int Zeros = 0;
        while (!Failed && Read(1) == 0)
            if (++Zeros > 31) Failed = true;
        return Failed ? 0 : (1u << Zeros) - 1 + Read(Zeros);
    }
    // AV1's variable-length number: the same prefix, saturating instead of failing.
    std::uint32_t Uvlc() {
        int Zeros = 0;
        while (!Failed && Read(1) == 0) ++Zeros;
        if (Zeros >= 32) return 0xFFFFFFFFu;
        return (1u << Zeros) - 1 + Read(Zeros);
    }
};

// The size a sequence parameter set NAL unit (header included) states.
std::optional<CodedSize> ParameterSetSize(const std::uint8_t* Unit, std::size_t Size) {
    if (Size < 3) return std::nullopt;
    Bits B;
    // The payload without its emulation-prevention bytes (00 00 03).
    int Zeros = 0;
    for (std::size_t I = 2; I < Size; ++I) {
        if (Zeros >= 2 && Unit[I] == 3) {
            Zeros = 0;
            continue;
        }
        B.Data.push_back(Unit[I]);
        Zeros = Unit[I] == 0 ? Zeros + 1 : 0;
    }
    B.Read(4);
    const std::uint32_t SubLayers = B.Read(3);
    B.Read(1);
    B.Skip(88 + 8); // the general profile, tier and level
    bool ProfilePresent[8] = {}, LevelPresent[8] = {};
    for (std::uint32_t I = 0; I < SubLayers; ++I) ProfilePresent[I] = B.Read(1), LevelPresent[I] = B.Read(1);
    if (SubLayers > 0) B.Skip(2 * (8 - SubLayers));
    for (std::uint32_t I = 0; I < SubLayers; ++I) B.Skip((ProfilePresent[I] ? 88 : 0) + (LevelPresent[I] ? 8 : 0));
    B.Golomb();
    if (B.Golomb() == 3) B.Read(1);
    const std::uint32_t Width = B.Golomb(), Height = B.Golomb();
    if (B.Failed) return std::nullopt;
    return CodedSize{Width, Height};
}

// The largest frame an AV1 sequence header OBU's payload allows.
std::optional<CodedSize> SequenceHeaderSize(const std::uint8_t* Payload, std::size_t Size) {
    Bits B;
    B.Data.assign(Payload, Payload + Size);
    B.Read(3); // the profile
    B.Read(1); // a still picture
    if (B.Read(1)) {
        B.Read(5); // the reduced header: one level
    } else {
        bool DecoderModel = false;
        int DelayLength = 0;
        if (B.Read(1)) { // timing information
            B.Read(32), B.Read(32);
            if (B.Read(1)) B.Uvlc();
            DecoderModel = B.Read(1) != 0;
            if (DecoderModel) {
                DelayLength = static_cast<int>(B.Read(5)) + 1;
                B.Read(32), B.Read(5), B.Read(5);
            }
        }
        const bool DisplayDelay = B.Read(1) != 0;
        const std::uint32_t Points = B.Read(5) + 1;
        for (std::uint32_t I = 0; I < Points && !B.Failed; ++I) {
            B.Read(12);
            if (B.Read(5) > 7) B.Read(1);
            if (DecoderModel && B.Read(1)) B.Read(DelayLength), B.Read(DelayLength), B.Read(1);
            if (DisplayDelay && B.Read(1)) B.Read(4);
        }
    }
    const int WidthBits = static_cast<int>(B.Read(4)) + 1, HeightBits = static_cast<int>(B.Read(4)) + 1;
    const std::uint64_t Width = std::uint64_t{B.Read(WidthBits)} + 1, Height = std::uint64_t{B.Read(HeightBits)} + 1;
    if (B.Failed) return std::nullopt;
    return CodedSize{static_cast<std::uint32_t>(std::min<std::uint64_t>(Width, UINT32_MAX)),
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(Height, UINT32_MAX))};
}

// Where an item's coded data lies in the file, piece by piece.
struct Extent {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};

struct ItemLocation {
    std::uint64_t Id = 0;
    std::vector<Extent> Extents;
};

// As libheif reads it: a field whose size is neither 4 nor 8 is not there, and only
// version 2 has extent indices.
std::vector<ItemLocation> ItemLocations(Span Iloc, std::optional<std::uint64_t> IdatOffset) {
    std::vector<ItemLocation> Items;
    const auto Version = Iloc.Take(1);
    Iloc.Take(3);
    const auto Sizes = Iloc.Take(2);
    const auto Field = [](std::uint64_t Size) { return Size == 4 || Size == 8 ? static_cast<int>(Size) : 0; };
    const int OffsetSize = Field(Sizes >> 12 & 15), LengthSize = Field(Sizes >> 8 & 15);
    const int BaseSize = Field(Sizes >> 4 & 15), IndexSize = Version > 1 ? Field(Sizes & 15) : 0;
    const auto Count = Iloc.Take(Version < 2 ? 2 : 4);
    for (std::uint64_t I = 0; I < Count && !Iloc.Failed; ++I) {
        const auto Id = Iloc.Take(Version < 2 ? 2 : 4);
        const auto Method = Version >= 1 ? Iloc.Take(2) & 15 : 0;
        Iloc.Take(2);
        const auto Base = Iloc.Take(BaseSize);
        const auto Extents = Iloc.Take(2);
        std::vector<Extent> Item;
        for (std::uint64_t E = 0; E < Extents && !Iloc.Failed; ++E) {
            Iloc.Take(IndexSize);
            const auto Offset = Iloc.Take(OffsetSize);
            const auto Length = Iloc.Take(LengthSize);
            if (Method == 0)
                Item.push_back({Base + Offset, Length});
            else if (Method == 1 && IdatOffset)
                Item.push_back({*IdatOffset + Base + Offset, Length});
        }
        if (!Iloc.Failed) Items.push_back({Id, std::move(Item)});
    }
    return Items;
}

// Reads an item's coded data as one stream over its extents, within the file.
class ItemStream {
public:
    ItemStream(const PictureFile& File, std::vector<Extent> Extents) : File_(File), Extents_(std::move(Extents)) {
        for (Extent& E : Extents_) {
            if (E.Offset >= File_.Size()) {
                E.Length = 0;
                continue;
            }
            // A length of 0 runs to the end of the file.
            if (E.Length == 0 || E.Length > File_.Size() - E.Offset) E.Length = File_.Size() - E.Offset;
            Size_ += E.Length;
        }
    }
    std::uint64_t Size() const { return Size_; }
    bool Read(std::uint64_t At, std::uint8_t* Into, std::size_t Count) const {
        for (const Extent& E : Extents_) {
            if (Count == 0) return true;
            if (At >= E.Length) {
                At -= E.Length;
                continue;
            }
            const std::size_t Here = static_cast<std::size_t>(std::min<std::uint64_t>(Count, E.Length - At));
            if (File_.ReadAt(E.Offset + At, Into, Here) != Here) return false;
            Into += Here, Count -= Here, At = 0;
        }
        return Count == 0;
    }

private:
    const PictureFile& File_;
    std::vector<Extent> Extents_;
    std::uint64_t Size_ = 0;
};

struct ItemKind {
    std::uint64_t Id = 0;
    std::uint32_t Type = 0;
};

// Each item's number and type.
std::vector<ItemKind> ItemKinds(Span Iinf) {
    std::vector<ItemKind> Found;
    const auto Version = Iinf.Take(1);
    Iinf.Take(3);
    Iinf.Take(Version == 0 ? 2 : 4);
    if (Iinf.Failed) return Found;
    for (const Box& Entry : Children(Span{Iinf.Data + Iinf.At, Iinf.Size - Iinf.At})) {
        if (Entry.Type != FourCc("infe")) continue;
        Span Body = Entry.Body;
        const auto EntryVersion = Body.Take(1);
        Body.Take(3);
        if (EntryVersion < 2) continue;
        const auto Id = Body.Take(EntryVersion == 2 ? 2 : 4);
        Body.Take(2);
        const auto Type = static_cast<std::uint32_t>(Body.Take(4));
        if (!Body.Failed) Found.push_back({Id, Type});
    }
    return Found;
}

// The size a grid's or an overlay's description states, the picture its parts are
// laid into: after the version and the flags (bit 0: 32-bit fields) come Skip bytes
// (a grid's rows and columns, an overlay's fill colour), then the width and height.
std::optional<CodedSize> DescribedSize(const ItemStream& Stream, int Skip) {
    std::uint8_t Head[18] = {};
    const std::size_t Count = static_cast<std::size_t>(std::min<std::uint64_t>(Stream.Size(), sizeof Head));
    if (!Stream.Read(0, Head, Count)) return std::nullopt;
    Span Description{Head, Count};
    Description.Take(1);
    const int FieldSize = (Description.Take(1) & 1) ? 4 : 2;
    Description.Take(Skip);
    const auto Width = Description.Take(FieldSize), Height = Description.Take(FieldSize);
    if (Description.Failed) return std::nullopt;
    return CodedSize{static_cast<std::uint32_t>(Width), static_cast<std::uint32_t>(Height)};
}

struct Reference {
    std::uint64_t From = 0;
    std::vector<std::uint64_t> To;
};

// The items each item is derived from ('dimg' references), read as libheif reads them:
// one reference after the other, whatever sizes their box headers give, and a list cut
// short kept, with a 0 where it ran out (no item has that number).
std::vector<Reference> DerivedFrom(Span Iref) {
    std::vector<Reference> Found;
    const auto Version = Iref.Take(1);
    Iref.Take(3);
    const int IdSize = Version == 0 ? 2 : 4;
    while (!Iref.Failed && Iref.At < Iref.Size) {
        const auto Size = Iref.Take(4);
        const auto Type = static_cast<std::uint32_t>(Iref.Take(4));
        if (Size == 1) Iref.Take(8);
        if (Type == FourCc("uuid")) Iref.Take(16);
        Reference R;
        R.From = Iref.Take(IdSize);
        const auto Count = Iref.Take(2);
        for (std::uint64_t I = 0; I < Count && !Iref.Failed; ++I) {
            R.To.push_back(Iref.Take(IdSize));
            if (Iref.At >= Iref.Size) break;
        }
        if (Type == FourCc("dimg")) Found.push_back(std::move(R));
    }
    return Found;
}

// HEVC units, each after its length.
void CollectFromHevcStream(const ItemStream& Stream, int LengthSize, std::vector<CodedSize>& Sizes) {
    std::uint64_t At = 0;
    for (int Units = 0; Units < UnitLimit && Stream.Size() - At > static_cast<std::uint64_t>(LengthSize); ++Units) {
        std::uint8_t Head[6] = {};
        if (!Stream.Read(At, Head, static_cast<std::size_t>(LengthSize) + 2)) return;
        const std::uint64_t Length = BigEndian(Head, LengthSize);
        At += static_cast<std::uint64_t>(LengthSize);
        if (Length > Stream.Size() - At) return;
        if ((Head[LengthSize] >> 1 & 63) == SequenceParameterSet) {
            Bytes Unit(static_cast<std::size_t>(std::min<std::uint64_t>(Length, ParameterSetLimit)));
            if (!Stream.Read(At, Unit.data(), Unit.size())) return;
            if (const auto Size = ParameterSetSize(Unit.data(), Unit.size())) Sizes.push_back(*Size);
        }
        At += Length;
    }
}

// Bytes in memory, read as an item's stream is.
struct MemoryStream {
    Span Bytes;
    std::uint64_t Size() const { return Bytes.Size; }
    bool Read(std::uint64_t At, std::uint8_t* Into, std::size_t Count) const {
        if (At > Bytes.Size || Count > Bytes.Size - At) return false;
        std::copy_n(Bytes.Data + At, Count, Into);
        return true;
    }
};

// AV1 OBUs, each with its header and, mostly, its size; one without a size runs to
// the end.
template <class Source>
void CollectFromAv1Stream(const Source& Stream, std::vector<CodedSize>& Sizes) {
    std::uint64_t At = 0;
    for (int Units = 0; Units < UnitLimit && At < Stream.Size(); ++Units) {
        std::uint8_t Head[10] = {};
        const std::size_t Got = static_cast<std::size_t>(std::min<std::uint64_t>(Stream.Size() - At, sizeof Head));
        if (!Stream.Read(At, Head, Got)) return;
        const int Type = Head[0] >> 3 & 15;
        std::size_t HeaderSize = (Head[0] & 4) ? 2 : 1;
        std::uint64_t Length = 0;
        if (Head[0] & 2) {
            int Shift = 0;
            for (;;) {
                if (HeaderSize >= Got || Shift > 56) return;
                const std::uint8_t Byte = Head[HeaderSize++];
                Length |= std::uint64_t{Byte & 127u} << Shift;
                Shift += 7;
                if (!(Byte & 128)) break;
            }
        } else {
            if (HeaderSize > Stream.Size() - At) return;
            Length = Stream.Size() - At - HeaderSize;
        }
        At += HeaderSize;
        if (Length > Stream.Size() - At) return;
        if (Type == SequenceHeaderObu) {
            Bytes Payload(static_cast<std::size_t>(std::min<std::uint64_t>(Length, ParameterSetLimit)));
            if (!Stream.Read(At, Payload.data(), Payload.size())) return;
            if (const auto Size = SequenceHeaderSize(Payload.data(), Payload.size())) Sizes.push_back(*Size);
        }
        At += Length;
    }
}

// A decoder configuration property: the parameter sets it carries, and for HEVC the
// size of the lengths before each unit of the coded data.
void CollectFromConfiguration(const Box& Property, int& LengthSize, std::vector<CodedSize>& Sizes) {
    Span Config = Property.Body;
    if (Property.Type == FourCc("av1C")) {
        // After four bytes of profile and level come whole OBUs.
        if (Config.Size > 4) CollectFromAv1Stream(MemoryStream{Span{Config.Data + 4, Config.Size - 4}}, Sizes);
        return;
    }
    Config.Take(21);
    LengthSize = static_cast<int>(Config.Take(1) & 3) + 1;
    const auto Arrays = Config.Take(1);
    for (std::uint64_t A = 0; A < Arrays && !Config.Failed; ++A) {
        const bool Sps = (Config.Take(1) & 63) == SequenceParameterSet;
        const auto Units = Config.Take(2);
        for (std::uint64_t U = 0; U < Units && !Config.Failed; ++U) {
            const auto Length = static_cast<std::size_t>(Config.Take(2));
            if (Config.Failed || Length > Config.Size - Config.At) break;
            if (Sps)
                if (const auto Size = ParameterSetSize(Config.Data + Config.At, Length)) Sizes.push_back(*Size);
            Config.At += Length;
        }
    }
}

bool IsCanvas(std::uint32_t Type) {
    return Type == FourCc("grid") || Type == FourCc("iovl");
}
bool IsDerived(std::uint32_t Type) {
    return IsCanvas(Type) || Type == FourCc("iden");
}
// The item types libheif takes for pictures.
bool IsPicture(std::uint32_t Type) {
    return IsDerived(Type) || Type == FourCc("hvc1") || Type == FourCc("av01") || Type == FourCc("vvc1");
}

// What one 'meta' box (its body read whole, found at MetaOffset in the file)
// describes.
void CollectFromMeta(const PictureFile& File, const Bytes& Meta, std::uint64_t MetaOffset, HeifSizes& Sizes) {
    if (Meta.size() < 4) return;
    const Span MetaBody{Meta.data() + 4, Meta.size() - 4}; // after the version and flags

    int LengthSize = 4;
    // Of each kind of box, libheif reads the first.
    std::optional<Span> Iloc, Iinf, Iref;
    std::optional<std::uint64_t> IdatOffset;
    for (const Box& Child : Children(MetaBody)) {
        if (Child.Type == FourCc("iloc") && !Iloc) Iloc = Child.Body;
        if (Child.Type == FourCc("iinf") && !Iinf) Iinf = Child.Body;
        if (Child.Type == FourCc("iref") && !Iref) Iref = Child.Body;
        if (Child.Type == FourCc("idat") && !IdatOffset)
            IdatOffset = MetaOffset + static_cast<std::uint64_t>(Child.Body.Data - Meta.data());
        if (Child.Type != FourCc("iprp")) continue;
        for (const Box& Properties : Children(Child.Body)) {
            if (Properties.Type != FourCc("ipco")) continue;
            for (const Box& Property : Children(Properties.Body)) {
                if (Property.Type == FourCc("ispe")) {
                    Span Extents = Property.Body;
                    Extents.Take(4); // version and flags
                    const auto Width = Extents.Take(4), Height = Extents.Take(4);
                    if (!Extents.Failed)
                        Sizes.Claimed.push_back(
                            {static_cast<std::uint32_t>(Width), static_cast<std::uint32_t>(Height)});
                }
                if (Property.Type == FourCc("hvcC") || Property.Type == FourCc("av1C"))
                    CollectFromConfiguration(Property, LengthSize, Sizes.Coded);
            }
        }
    }
    const std::vector<ItemKind> Kinds = Iinf ? ItemKinds(*Iinf) : std::vector<ItemKind>{};
    const std::vector<Reference> References = Iref ? DerivedFrom(*Iref) : std::vector<Reference>{};
    const auto TypeOf = [&](std::uint64_t Id) -> std::uint32_t {
        const auto Kind = std::find_if(Kinds.begin(), Kinds.end(), [&](const ItemKind& K) { return K.Id == Id; });
        return Kind == Kinds.end() ? 0 : Kind->Type;
    };
    for (const Reference& R : References) {
        const std::uint32_t Type = TypeOf(R.From);
        if (!IsDerived(Type)) continue;
        for (std::uint64_t Part : R.To) {
            if (!IsPicture(TypeOf(Part))) Sizes.PartMissing = true;
            if (IsCanvas(Type) && IsDerived(TypeOf(Part))) Sizes.NestedCanvases = true;
        }
        if (IsCanvas(Type))
            Sizes.MostParts =
                std::max(Sizes.MostParts, static_cast<std::uint32_t>(std::min<std::size_t>(R.To.size(), UINT32_MAX)));
    }
    if (!Iloc) return;
    // Every coded item, not only the primary one: its alpha picture and a grid's tiles
    // are decoded too, and the coded data may carry parameter sets of its own. Grids
    // and overlays are allocated whole at the sizes their descriptions state.
    for (auto& Item : ItemLocations(*Iloc, IdatOffset)) {
        const std::uint32_t Type = TypeOf(Item.Id);
        if (Type == 0) continue;
        const ItemStream Stream(File, std::move(Item.Extents));
        if (Type == FourCc("hvc1")) CollectFromHevcStream(Stream, LengthSize, Sizes.Coded);
        if (Type == FourCc("av01")) {
            Sizes.Av1 = true;
            CollectFromAv1Stream(Stream, Sizes.Coded);
        }
        if (IsCanvas(Type))
            if (const auto Size = DescribedSize(Stream, Type == FourCc("grid") ? 2 : 8))
                Sizes.Canvases.push_back(*Size);
    }
}

} // namespace

// From every top-level 'meta' box: a file with more than one is damaged, and which
// one a reader takes is its own choice.
HeifSizes ReadHeifSizes(const PictureFile& File) {
    HeifSizes Sizes;
    std::uint64_t At = 0;
    while (File.Size() - At >= 8) {
        std::uint8_t Head[16];
        const std::size_t Got = File.ReadAt(At, Head, sizeof Head);
        std::uint64_t Size = BigEndian(Head, 4);
        std::uint64_t Header = 8;
        if (Size == 1 && Got == 16)
            Size = BigEndian(Head + 8, 8), Header = 16;
        else if (Size == 0)
            Size = File.Size() - At;
        if (Size < Header || Size > File.Size() - At) break;
        if (BigEndian(Head + 4, 4) == FourCc("meta")) {
            Bytes Meta(static_cast<std::size_t>(std::min(Size - Header, MetaLimit)));
            if (Size - Header > MetaLimit || File.ReadAt(At + Header, Meta.data(), Meta.size()) != Meta.size())
                Sizes.Unread = true;
            else
                CollectFromMeta(File, Meta, At + Header, Sizes);
        }
        At += Size;
    }
    return Sizes;
}

} // namespace vellora
