// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/TrueTypeSubset.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "pdf/BigEndian.h"
#include "pdf/PdfErrors.h"
#include "pdf/WinAnsi.h"
#include "platform/system/Text.h"

namespace vellora {

namespace {

// The fixed naming table every subset carries: 260 bytes.
std::vector<std::uint8_t> FixedNameTable() {
    // One naming entry. The first four fields are written as they stand, while the length and
    // offset that follow them are derived from Text.
    struct Record {
        std::uint16_t Platform, Encoding, Language, Name;
        std::string Text;
    };
    const std::string Copyright = std::string("Norrowen: Arial") + std::string(16, '\0');
    const Record Records[] = {
        {1, 0, 0, 1, "Arial"},      {1, 0, 0, 2, "Regular"},
        {1, 0, 0, 4, "Arial"},      {1, 0, 0, 6, "ArialMT"},
        {1, 0, 0, 3, Copyright},    {3, 1, 1033, 1, "Arial"},
        {3, 1, 1033, 2, "Regular"}, {3, 1, 1033, 4, "Arial"},
        {3, 1, 1033, 6, "ArialMT"}, {3, 1, 1033, 3, "Norrowen: Arial"},
    };
    std::vector<std::uint8_t> Out, Strings;
    PutU16(Out, 0);
    PutU16(Out, 10);
    // Where the strings begin: a 6-byte header plus 10 records of 12 bytes. Adding or removing a
    // record changes both this number and the count above.
    PutU16(Out, 126);
    for (const Record& R : Records) {
        // Platform 3 strings are UTF-16BE, so each character gets a zero high byte, which is right
        // only while the texts are ASCII. "Arial" takes 5 bytes for platform 1 and 10 for platform
        // 3.
        const bool Wide = R.Platform == 3;
        PutU16(Out, R.Platform);
        PutU16(Out, R.Encoding);
        PutU16(Out, R.Language);
        PutU16(Out, R.Name);
        PutU16(Out, static_cast<std::uint32_t>(R.Text.size() * (Wide ? 2 : 1)));
        // The offset is relative to the string area, so it must be taken before this record's text
        // is appended.
        PutU16(Out, static_cast<std::uint32_t>(Strings.size()));
        for (char C : R.Text) {
            if (Wide) Strings.push_back(0);
            Strings.push_back(static_cast<std::uint8_t>(C));
        }
    }
    Out.insert(Out.end(), Strings.begin(), Strings.end());
    // Brings the size to 126 + 133 + 1 = 260 bytes.
    Out.push_back(0);
    return Out;
}

// The fixed PostScript table every subset carries: 52 bytes.
std::vector<std::uint8_t> FixedPostTable() {
    std::vector<std::uint8_t> Out;
    PutU32(Out, 0x00020000);
    PutU32(Out, 0);
    // Signed fields are stored in two's complement: -217 goes out as 65319.
    PutU16(Out, static_cast<std::uint16_t>(-217));
    PutU16(Out, 150);
    PutU32(Out, 0);
    for (int I = 0; I < 4; ++I) PutU32(Out, 0);
    PutU16(Out, 4);
    // Indices below 258 pick a standard Macintosh glyph name. 258 picks the first string stored
    // after the indices, which is the length-prefixed name written below.
    for (std::uint16_t Index : {0, 0, 258, 68}) PutU16(Out, Index);
    const std::string Name = "afii10065";
    Out.push_back(static_cast<std::uint8_t>(Name.size()));
    Out.insert(Out.end(), Name.begin(), Name.end());
    return Out;
}

} // namespace

// The bytes 01 02 03 04 05 make the words 0x01020304 and 0x05000000, which add up to 0x06020304.
// Unsigned overflow gives the modulo the format asks for.
std::uint32_t TAnsiFontSubset::TableChecksum(const std::uint8_t* Bytes, std::size_t Length) {
    std::uint32_t Sum = 0;
    for (std::size_t I = 0; I < Length; I += 4) {
        std::uint32_t Word = 0;
        for (std::size_t K = 0; K < 4; ++K) Word = (Word << 8) | (I + K < Length ? Bytes[I + K] : 0);
        Sum += Word;
    }
    return Sum;
}

// Chooses a subtable and unpacks its segments into the parallel member arrays. InSomeSegment,
// FindGlyph and FirstCodeOfGlyphs all read those, so this has to run before them.
void TAnsiFontSubset::ReadCharacterMap(FontBytes Cmap) {
    // The first Windows Unicode (3/1) subtable wins; a Windows symbol (3/0)
    // one is taken when met, but a later 3/1 record still replaces it.
    const std::size_t Records = ReadU16(Cmap, 2);
    std::size_t Offset = 0;
    bool Found = false;
    for (std::size_t I = 0; I < Records; ++I) {
        const std::size_t At = 4 + 8 * I;
        // The record count comes from the font, so the walk also stops where the table ends.
        if (At + 8 > Cmap.size()) break;
        const std::uint16_t Platform = ReadU16(Cmap, At), Encoding = ReadU16(Cmap, At + 2);
        if (Platform == 3 && Encoding == 1) {
            Offset = ReadU32(Cmap, At + 4);
            Found = true;
            break;
        }
        if (Platform == 3 && Encoding == 0) {
            Offset = ReadU32(Cmap, At + 4);
            Found = true;
        }
    }
    // Without a Windows format-4 map no character reaches a glyph: such a face
    // is not usable here (the catalogue does not offer it as TrueType).
    if (!Found || ReadU16(Cmap, Offset) != 4) FailFontRead();
    const std::size_t Length = ReadU16(Cmap, Offset + 2);
    // The field holds twice the number of segments.
    SegCount_ = ReadU16(Cmap, Offset + 6) / 2;
    // The segment arrays follow seven 16-bit header fields.
    const std::size_t Arrays = Offset + 14;
    EndCode_.resize(SegCount_);
    StartCode_.resize(SegCount_);
    IdDelta_.resize(SegCount_);
    IdRangeOffset_.resize(SegCount_);
    for (std::size_t I = 0; I < SegCount_; ++I) {
        EndCode_[I] = ReadU16(Cmap, Arrays + 2 * I);
        // The extra 2 here and below skips the padding word between the end codes and the start
        // codes.
        StartCode_[I] = ReadU16(Cmap, Arrays + 2 * SegCount_ + 2 + 2 * I);
        IdDelta_[I] = static_cast<std::int16_t>(ReadU16(Cmap, Arrays + 4 * SegCount_ + 2 + 2 * I));
        IdRangeOffset_[I] = ReadU16(Cmap, Arrays + 6 * SegCount_ + 2 + 2 * I);
    }
    // Counted in 16-bit words: the header and padding take 8, the four arrays 4 per segment. A
    // Length of 40 with 2 segments leaves 20 - 16 = 4 entries. The arithmetic is signed so that a
    // Length too small for its segments gives a negative number, and so an empty array, instead of
    // a huge one.
    const long Entries = static_cast<long>(Length / 2) - static_cast<long>(4 * SegCount_ + 8);
    GlyphIdArray_.resize(Entries > 0 ? static_cast<std::size_t>(Entries) : 0);
    for (std::size_t I = 0; I < GlyphIdArray_.size(); ++I)
        GlyphIdArray_[I] = ReadU16(Cmap, Arrays + 8 * SegCount_ + 2 + 2 * I);
}

// Fills all the state the later steps read. The character map is copied into members, while
// Outlines_ keeps views into Source, which must therefore outlive the run.
void TAnsiFontSubset::LoadTables(const FontTableSource& Source) {
    ReadCharacterMap(RequiredTable(Source, "cmap"));
    Outlines_ = LoadOutlines(Source);
    // Not read, but a font without them is not one this subsetter takes.
    RequiredTable(Source, "name");
    RequiredTable(Source, "post");
}

// Tells only that a segment covers Code. The glyph found there may still be 0.
bool TAnsiFontSubset::InSomeSegment(std::uint16_t Code) const {
    for (std::size_t I = 0; I < SegCount_; ++I)
        if (StartCode_[I] <= Code && Code <= EndCode_[I]) return true;
    return false;
}

// Code must lie within segment I; the callers check that first.
std::uint16_t TAnsiFontSubset::GlyphInSegment(std::size_t I, std::uint16_t Code) const {
    // The sum is taken modulo 65536, so code 0xFFFF with delta 1 gives glyph 0.
    if (IdRangeOffset_[I] == 0) return static_cast<std::uint16_t>(Code + IdDelta_[I]);
    // A range offset counts bytes from its own slot in the offset array, and the glyph array
    // starts right behind the last slot. With 3 segments, slot 1 holding 4 points two words on, to
    // entry 0; a code 5 past the segment's start then gives 1 + 2 + 5 - 3 = 5.
    const long Index =
        static_cast<long>(I) + IdRangeOffset_[I] / 2 + (Code - StartCode_[I]) - static_cast<long>(SegCount_);
    if (Index < 0 || static_cast<std::size_t>(Index) >= GlyphIdArray_.size()) return 0;
    const std::uint16_t Found = GlyphIdArray_[static_cast<std::size_t>(Index)];
    // An array entry of 0 is the missing glyph; the delta does not apply to it.
    return Found == 0 ? 0 : static_cast<std::uint16_t>(Found + IdDelta_[I]);
}

// The first segment that covers Code decides, even when it yields glyph 0. FirstCodeOfGlyphs
// relies on the same rule, so the two must change together.
std::uint16_t TAnsiFontSubset::FindGlyph(std::uint16_t Code) const {
    for (std::size_t I = 0; I < SegCount_; ++I)
        if (StartCode_[I] <= Code && Code <= EndCode_[I]) return GlyphInSegment(I, Code);
    return 0;
}

// For every glyph, the first code that reaches it visiting the segments in
// order and the codes of each ascending (0x10000 when none). One pass over the
// codes: a code already covered by an earlier segment is skipped, since its
// glyph is decided by that earlier segment.
std::vector<std::uint32_t> TAnsiFontSubset::FirstCodeOfGlyphs() const {
    // One above the highest 16-bit code, so it cannot be mistaken for a real one.
    constexpr std::uint32_t None = 0x10000;
    std::vector<std::uint32_t> First(Outlines_.Glyphs.size(), None);
    // Keeps the earliest code of a glyph and ignores glyph numbers beyond the font's count.
    auto Visit = [&](std::size_t I, std::uint32_t C) {
        const std::uint16_t G = GlyphInSegment(I, static_cast<std::uint16_t>(C));
        if (G < First.size() && First[G] == None) First[G] = C;
    };
    // Segments in ascending order without overlap, as fonts lay them out: no
    // code can have been visited before.
    bool Ordered = true;
    for (std::size_t I = 0; I < SegCount_ && Ordered; ++I)
        Ordered = StartCode_[I] <= EndCode_[I] && (I == 0 || EndCode_[I - 1] < StartCode_[I]);
    if (Ordered) {
        // C is 32 bits wide so that the loop can end after code 0xFFFF; a 16-bit counter would
        // wrap to 0 and run on.
        for (std::size_t I = 0; I < SegCount_; ++I)
            for (std::uint32_t C = StartCode_[I]; C <= EndCode_[I]; ++C) Visit(I, C);
        return First;
    }
    // Otherwise skip covered codes: next[c] is the lowest code >= c not yet
    // visited (with path halving), so the whole pass stays linear.
    std::vector<std::uint32_t> Next(0x10001);
    std::iota(Next.begin(), Next.end(), 0u);
    auto Find = [&](std::uint32_t C) {
        while (Next[C] != C) {
            // Pointing each passed entry two steps ahead shortens the chain for later searches.
            Next[C] = Next[Next[C]];
            C = Next[C];
        }
        return C;
    };
    for (std::size_t I = 0; I < SegCount_; ++I) {
        if (StartCode_[I] > EndCode_[I]) continue;
        for (std::uint32_t C = Find(StartCode_[I]); C <= EndCode_[I]; C = Find(C)) {
            Visit(I, C);
            // Marks C as visited by linking it to its successor. After a segment 10 to 20, a
            // second one of 15 to 25 starts at Find(15) = 21 and visits only 21 to 25.
            Next[C] = C + 1;
        }
    }
    return First;
}

std::vector<std::uint8_t> TAnsiFontSubset::WriteCmap(const SubsetPlan& Plan) const {
    // A byte map and a format-4 Unicode map, both for the WinAnsi characters only.
    std::vector<std::uint8_t> Cmap;
    PutU16(Cmap, 0);
    PutU16(Cmap, 2);
    PutU16(Cmap, 1);
    PutU16(Cmap, 0);
    // The byte map follows the 4-byte header and two 8-byte records. It takes 6 + 256 = 262 bytes,
    // which puts the Unicode map at 282.
    PutU32(Cmap, 20);
    PutU16(Cmap, 3);
    PutU16(Cmap, 1);
    PutU32(Cmap, 282);
    PutU16(Cmap, 0);
    PutU16(Cmap, 262);
    PutU16(Cmap, 0);
    using Mapping = SubsetPlan::CodeMapping;
    std::uint8_t ByteMap[256] = {};
    // The space is the third of the empty glyphs that WriteHmtx and WriteGlyfAndLoca put first, so
    // it needs no entry in the plan.
    ByteMap[32] = 2;
    std::vector<Mapping> ByAnsi = Plan.Codes;
    std::stable_sort(ByAnsi.begin(), ByAnsi.end(),
                     [](const Mapping& A, const Mapping& B) { return A.AnsiCode < B.AnsiCode; });
    // The byte map has one byte per glyph number, so glyphs from 256 up become 0 here and are
    // reached through the Unicode map only. Of several mappings with the same byte, the last in
    // plan order stays.
    for (const Mapping& R : ByAnsi)
        if (R.AnsiCode != 0) ByteMap[R.AnsiCode] = R.NewGlyph < 256 ? static_cast<std::uint8_t>(R.NewGlyph) : 0;
    Cmap.insert(Cmap.end(), ByteMap, ByteMap + 256);

    std::vector<Mapping> Mapped;
    for (const Mapping& R : Plan.Codes)
        if (R.AnsiCode != 0) Mapped.push_back(R);
    std::stable_sort(Mapped.begin(), Mapped.end(),
                     [](const Mapping& A, const Mapping& B) { return A.UnicodeCode < B.UnicodeCode; });
    // The first segment is the space alone: 32 plus a delta of -30 gives glyph 2. Ends runs one
    // entry behind Starts, since a segment's end is known only when the next one opens.
    std::vector<std::uint16_t> Starts{32}, Ends, Deltas{static_cast<std::uint16_t>(2 - 32)};
    std::uint16_t Last = 32;
    for (std::size_t I = 0; I < Mapped.size(); ++I) {
        const Mapping& R = Mapped[I];
        const bool Continues = I > 0 && R.UnicodeCode == Last + 1 && R.SourceGlyph == Mapped[I - 1].SourceGlyph + 1;
        if (!Continues) {
            Ends.push_back(Last);
            Starts.push_back(R.UnicodeCode);
            // Wraps modulo 65536, as the reader's addition does: code 65 to glyph 3 is stored as
            // 65474, and 65 + 65474 wraps back to 3.
            Deltas.push_back(static_cast<std::uint16_t>(R.NewGlyph - R.UnicodeCode));
        }
        Last = R.UnicodeCode;
    }
    Ends.push_back(Last);
    // Format 4 must end with a segment for 0xFFFF; its delta of 1 wraps that code to glyph 0.
    Starts.push_back(0xFFFF);
    Ends.push_back(0xFFFF);
    Deltas.push_back(1);
    const unsigned Segments = static_cast<unsigned>(Starts.size());
    // Search hints fixed by the format. With 5 segments the range is 2 << 2 = 8, the selector 2
    // and the shift 10 - 8 = 2.
    const unsigned SearchRange = 2u << FloorLog2(Segments);
    PutU16(Cmap, 4);
    // 16 bytes of header and padding, four 2-byte arrays over the segments, and a glyph array with
    // an entry for the space and one per mapped character. It has to agree with the loops below.
    PutU16(Cmap, 16 + 8 * Segments + 2 * (static_cast<unsigned>(Mapped.size()) + 1));
    PutU16(Cmap, 0);
    PutU16(Cmap, 2 * Segments);
    PutU16(Cmap, SearchRange);
    PutU16(Cmap, FloorLog2(Segments));
    PutU16(Cmap, 2 * Segments - SearchRange);
    for (std::uint16_t V : Ends) PutU16(Cmap, V);
    PutU16(Cmap, 0);
    for (std::uint16_t V : Starts) PutU16(Cmap, V);
    for (std::uint16_t V : Deltas) PutU16(Cmap, V);
    // A range offset of 0 makes the reader use the delta alone.
    for (unsigned I = 0; I < Segments; ++I) PutU16(Cmap, 0);
    for (std::size_t I = 0; I <= Mapped.size(); ++I) PutU16(Cmap, static_cast<std::uint32_t>(2 + I));
    return Cmap;
}

std::vector<std::uint8_t> TAnsiFontSubset::WriteHmtx(const SubsetPlan& Plan) const {
    // Three empty glyphs (the third with glyph 1's metrics), then the kept ones.
    const std::size_t LongMetrics = ReadU16(Outlines_.Hhea, 34);
    auto PutMetrics = [&](std::vector<std::uint8_t>& Out, std::size_t G) {
        // Without any pair there is no last advance to repeat, and LongMetrics - 1 would wrap.
        if (LongMetrics == 0) {
            PutU32(Out, 0);
            return;
        }
        if (G < LongMetrics) {
            PutU16(Out, ReadU16(Outlines_.Hmtx, 4 * G));
            PutU16(Out, ReadU16(Outlines_.Hmtx, 4 * G + 2));
        } else {
            // Glyphs past the pairs share the last advance and store only a bearing. With 10
            // pairs, glyph 12 takes its advance from byte 36 and its bearing from byte 40 + 4 =
            // 44. Each glyph is written out as a full pair, which is why WriteSubset sets the
            // count in "hhea" to the number of glyphs.
            PutU16(Out, ReadU16(Outlines_.Hmtx, 4 * (LongMetrics - 1)));
            PutU16(Out, ReadU16(Outlines_.Hmtx, 4 * LongMetrics + 2 * (G - LongMetrics)));
        }
    };
    std::vector<std::uint8_t> Hmtx;
    PutU32(Hmtx, 0);
    PutU32(Hmtx, 0);
    PutMetrics(Hmtx, 1);
    for (std::size_t G : Plan.Kept) PutMetrics(Hmtx, G);
    return Hmtx;
}

void TAnsiFontSubset::WriteGlyfAndLoca(const SubsetPlan& Plan, std::vector<std::uint8_t>& Glyf,
                                       std::vector<std::uint8_t>& Loca) const {
    // The short "loca": each glyph is padded to an even length so that halved
    // offsets stay exact. Composite glyphs point at their components' new numbers.
    for (int I = 0; I < 4; ++I) PutU16(Loca, 0);
    for (std::size_t G : Plan.Kept) {
        const GlyphSpan& Kept = Outlines_.Glyphs[G];
        const std::size_t At = Glyf.size();
        Glyf.insert(Glyf.end(), Outlines_.Glyf.begin() + static_cast<std::ptrdiff_t>(Kept.Offset),
                    Outlines_.Glyf.begin() + static_cast<std::ptrdiff_t>(Kept.Offset + Kept.Length));
        // Components are read from the untouched source glyph and patched in the copy, at the same
        // distance from its start. A component without a new number becomes glyph 0.
        for (const ComponentRef& Ref : Components(Outlines_.Glyf.data() + Kept.Offset, Kept.Length)) {
            const std::uint16_t Target = Ref.Glyph < Plan.NewNumber.size() ? Plan.NewNumber[Ref.Glyph] : 0;
            SetU16(Glyf, At + Ref.IndexAt, Target);
        }
        if (Glyf.size() % 2 != 0) Glyf.push_back(0);
        // A halved offset must fit 16 bits, which limits "glyf" to 131070 bytes.
        if (Glyf.size() / 2 > 0xFFFF) throw EFontDataError("The font subset is too large for short glyph offsets");
        PutU16(Loca, static_cast<std::uint32_t>(Glyf.size() / 2));
    }
}

// Builds the tables first and the directory last, since each directory entry needs the final size
// and checksum. The local vectors must live until the end, because Tables only views them.
void TAnsiFontSubset::WriteSubset(const SubsetPlan& Plan, std::vector<std::uint8_t>& Stream) const {
    const std::vector<std::uint8_t> Cmap = WriteCmap(Plan), Hmtx = WriteHmtx(Plan);
    std::vector<std::uint8_t> Glyf, Loca;
    WriteGlyfAndLoca(Plan, Glyf, Loca);
    const std::uint32_t NumGlyphs = static_cast<std::uint32_t>(Plan.Kept.size() + FirstNewGlyph);
    std::vector<std::uint8_t> Head = Outlines_.Head, Hhea = Outlines_.Hhea, Maxp = Outlines_.Maxp;
    // Selects short offsets, the form WriteGlyfAndLoca writes, whatever the source used.
    SetU16(Head, 50, 0);
    SetU16(Hhea, 34, NumGlyphs);
    SetU16(Maxp, 4, NumGlyphs);

    struct Table {
        const char* Tag;
        FontBytes Bytes;
    };
    const std::vector<std::uint8_t> Name = FixedNameTable(), Post = FixedPostTable();
    // Tags must be in ascending order for readers that search the directory by halving, so each
    // optional table is added at its own place. There are 9 to 12 tables in all.
    std::vector<Table> Tables{{"cmap", Cmap}};
    if (Outlines_.Cvt) Tables.push_back({"cvt ", *Outlines_.Cvt});
    if (Outlines_.Fpgm) Tables.push_back({"fpgm", *Outlines_.Fpgm});
    for (Table T : std::initializer_list<Table>{{"glyf", Glyf},
                                                {"head", Head},
                                                {"hhea", Hhea},
                                                {"hmtx", Hmtx},
                                                {"loca", Loca},
                                                {"maxp", Maxp},
                                                {"name", Name},
                                                {"post", Post}})
        Tables.push_back(T);
    if (Outlines_.Prep) Tables.push_back({"prep", *Outlines_.Prep});

    const unsigned N = static_cast<unsigned>(Tables.size());
    // With 9 tables the range is 16 << 3 = 128, the selector 3 and the shift 144 - 128 = 16.
    const unsigned Range = 16u << FloorLog2(N);
    std::size_t Total = 12 + 16 * N;
    for (const Table& T : Tables) Total += T.Bytes.size();
    Stream.reserve(Stream.size() + Total);
    PutU32(Stream, 0x00010000);
    PutU16(Stream, N);
    PutU16(Stream, Range);
    PutU16(Stream, FloorLog2(N));
    PutU16(Stream, 16 * N - Range);
    // Offsets count from the start of the font, not of Stream, and the first table follows the
    // directory: 12 + 16 * 9 = 156 for 9 tables. The data loop below must keep the directory's
    // order.
    std::size_t Offset = 12 + 16 * N;
    for (const Table& T : Tables) {
        PutU32(Stream, FontTag(T.Tag));
        PutU32(Stream, TableChecksum(T.Bytes.data(), T.Bytes.size()));
        PutU32(Stream, static_cast<std::uint32_t>(Offset));
        PutU32(Stream, static_cast<std::uint32_t>(T.Bytes.size()));
        Offset += T.Bytes.size();
    }
    for (const Table& T : Tables) Stream.insert(Stream.end(), T.Bytes.begin(), T.Bytes.end());
}

void TAnsiFontSubset::BuildSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t,
                                  std::uint16_t Count, const std::uint16_t* Codes, std::vector<std::uint8_t>& Stream) {
    // Returns before any table is read, so an empty request cannot fail on the font.
    if (Count == 0) return;
    if (UpperAscii(FontName) == "MARLETT") {
        auto Whole = Source.WholeFont();
        if (!Whole) FailFontRead();
        Stream.insert(Stream.end(), Whole->begin(), Whole->end());
        return;
    }
    LoadTables(Source);
    // Codes that no segment covers are dropped here, so Kept may be shorter than Count or empty.
    std::vector<std::uint16_t> Kept;
    for (std::size_t I = 0; I < Count; ++I)
        if (InSomeSegment(Codes[I])) Kept.push_back(Codes[I]);
    // A one-character font always carries the double quote too.
    if (Count == 1) {
        // When the only character is not covered, 0 stands in for it; the glyph loop skips that
        // and only the quote is left.
        const std::uint16_t First = Kept.empty() ? 0 : Kept[0];
        Kept = First > 33 ? std::vector<std::uint16_t>{34, First} : std::vector<std::uint16_t>{First, 34};
    } else if (Count == 2 && Kept.size() == 2 && Kept[1] == 160) {
        Kept = {Kept[0], 34, 160};
    }
    // Plan, then write: the glyphs drawn, closed over their components, renumbered.
    std::vector<bool> Used(Outlines_.Glyphs.size(), false);
    for (std::uint16_t Code : Kept) {
        // The space has its fixed glyph 2, and codes below it draw nothing.
        if (Code <= 32) continue;
        const std::uint16_t G = FindGlyph(Code);
        if (G < Outlines_.Glyphs.size()) Used[G] = true;
    }
    // Must come before planning: a component not marked by then gets no new number, and the
    // composite using it would point at glyph 0.
    CloseOverComponents(Outlines_.Glyf, Outlines_.Glyphs, Used);
    WriteSubset(PlanSubset(Outlines_.Glyphs, Used, FirstCodeOfGlyphs()), Stream);
}

void CreateFontSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t Style,
                      std::vector<std::uint8_t>& Stream, std::uint16_t Count, const std::uint16_t* Codes) {
    // A fresh object for each call, as the segment arrays and outline views belong to a single
    // font.
    TAnsiFontSubset Subset;
    Subset.BuildSubset(Source, FontName, Style, Count, Codes, Stream);
}

void CreateFontSubset(const std::string& FontName, std::uint8_t Style, std::vector<std::uint8_t>& Stream,
                      std::uint16_t Count, const std::uint16_t* Codes, const FontCatalogue& Catalogue) {
    if (Count == 0) return;
    const auto Face = Catalogue.SelectFace(FontName.substr(0, 31), (Style & 1) != 0, (Style & 2) != 0);
    if (!Face) FailFontRead();
    std::unique_ptr<FontTableSource> Source;
    // Any standard exception while opening the font is reported as the same font data error. The
    // subsetting call stays outside the try, so its own errors, such as a subset too large for
    // short offsets, keep their message.
    try {
        Source = Catalogue.OpenTables(*Face);
    } catch (const std::exception&) {
        FailFontRead();
    }
    // Source is owned here and outlives the call, as the table views require.
    CreateFontSubset(*Source, FontName, Style, Stream, Count, Codes);
}

} // namespace vellora
