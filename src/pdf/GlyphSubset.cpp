// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/GlyphSubset.h"

#include <algorithm>
#include <string_view>

#include "pdf/BigEndian.h"
#include "pdf/SubsetPlan.h"
#include "pdf/TrueTypeOutlines.h"
#include "pdf/TrueTypeSubset.h"

namespace vellora {

namespace {

void PadToFour(std::vector<std::uint8_t>& Bytes) {
    while (Bytes.size() % 4 != 0) Bytes.push_back(0);
}

// "hmtx" with the long metrics the source has (at most one per glyph, at least one):
// used glyphs take their own entries, the others zero, except the last long entry,
// whose advance every later glyph shares.
std::vector<std::uint8_t> KeptMetrics(const TrueTypeOutlines& Outlines, const std::vector<bool>& Used,
                                      std::uint16_t& LongMetrics) {
    const std::size_t Count = Used.size();
    const std::size_t SourceLong = ReadU16(Outlines.Hhea, 34);
    const std::size_t Long = std::max<std::size_t>(1, std::min(SourceLong, Count));
    LongMetrics = static_cast<std::uint16_t>(Long);
    auto Advance = [&](std::size_t G) {
        return SourceLong == 0 ? 0 : ReadU16(Outlines.Hmtx, 4 * std::min(G, SourceLong - 1));
    };
    auto SideBearing = [&](std::size_t G) {
        return G < SourceLong ? ReadU16(Outlines.Hmtx, 4 * G + 2)
                              : ReadU16(Outlines.Hmtx, 4 * SourceLong + 2 * (G - SourceLong));
    };
    std::vector<std::uint8_t> Hmtx;
    for (std::size_t G = 0; G < Count; ++G) {
        const bool Keep = Used[G];
        if (G < Long) {
            PutU16(Hmtx, Keep || G == Long - 1 ? Advance(G) : 0);
            PutU16(Hmtx, Keep ? SideBearing(G) : 0);
        } else {
            PutU16(Hmtx, Keep ? SideBearing(G) : 0);
        }
    }
    return Hmtx;
}

} // namespace

std::vector<std::uint8_t> CreateGlyphSubset(const FontTableSource& Source, const std::vector<std::uint16_t>& Glyphs,
                                            std::vector<std::uint16_t>* Kept) {
    const TrueTypeOutlines Outlines = LoadOutlines(Source);
    if (Outlines.Glyphs.empty()) FailFontRead();

    // Plan: the glyphs asked for and what they are built from, numbers unchanged.
    std::vector<bool> Used(Outlines.Glyphs.size(), false);
    Used[0] = true;
    for (std::uint16_t G : Glyphs)
        if (G < Used.size()) Used[G] = true;
    CloseOverComponents(Outlines.Glyf, Outlines.Glyphs, Used);
    // Glyphs after the last one kept are left out altogether: no code reaches them,
    // and a face of tens of thousands of glyphs would otherwise write a "loca" and
    // an "hmtx" entry for each.
    std::size_t Count = 1;
    for (std::size_t G = 0; G < Used.size(); ++G)
        if (Used[G]) Count = G + 1;
    Used.resize(Count);
    const SubsetPlan Plan = PlanKeptGlyphs(Outlines.Glyphs, Used);
    if (Kept) *Kept = Plan.Kept;

    // "glyf" and where each glyph starts; an emptied glyph starts where the next does.
    std::vector<std::uint8_t> Glyf;
    std::vector<std::uint32_t> Starts(Count + 1, 0);
    std::size_t Next = 0;
    for (std::size_t G = 0; G < Count; ++G) {
        Starts[G] = static_cast<std::uint32_t>(Glyf.size());
        if (Next < Plan.Kept.size() && Plan.Kept[Next] == G) {
            const GlyphSpan& Span = Outlines.Glyphs[G];
            const auto From = Outlines.Glyf.begin() + static_cast<std::ptrdiff_t>(Span.Offset);
            Glyf.insert(Glyf.end(), From, From + static_cast<std::ptrdiff_t>(Span.Length));
            PadToFour(Glyf);
            ++Next;
        }
    }
    Starts[Count] = static_cast<std::uint32_t>(Glyf.size());
    const bool ShortLoca = Glyf.size() / 2 <= 0xFFFF;
    std::vector<std::uint8_t> Loca;
    for (std::uint32_t Start : Starts) {
        if (ShortLoca)
            PutU16(Loca, Start / 2);
        else
            PutU32(Loca, Start);
    }

    std::uint16_t LongMetrics = 0;
    const std::vector<std::uint8_t> Hmtx = KeptMetrics(Outlines, Used, LongMetrics);
    std::vector<std::uint8_t> Head = Outlines.Head, Hhea = Outlines.Hhea, Maxp = Outlines.Maxp;
    SetU16(Head, 8, 0); // checkSumAdjustment, set once the file is whole
    SetU16(Head, 10, 0);
    SetU16(Head, 50, ShortLoca ? 0 : 1);
    SetU16(Hhea, 34, LongMetrics);
    SetU16(Maxp, 4, static_cast<std::uint32_t>(Count));

    struct Table {
        const char* Tag;
        FontBytes Bytes;
    };
    // In ascending order of tag, as the table directory must be.
    std::vector<Table> Tables;
    if (Outlines.Cvt) Tables.push_back({"cvt ", *Outlines.Cvt});
    if (Outlines.Fpgm) Tables.push_back({"fpgm", *Outlines.Fpgm});
    for (Table T : std::initializer_list<Table>{
             {"glyf", Glyf}, {"head", Head}, {"hhea", Hhea}, {"hmtx", Hmtx}, {"loca", Loca}, {"maxp", Maxp}})
        Tables.push_back(T);
    if (Outlines.Prep) Tables.push_back({"prep", *Outlines.Prep});

    const unsigned N = static_cast<unsigned>(Tables.size());
    const unsigned Range = 16u << FloorLog2(N);
    std::vector<std::uint8_t> Out;
    PutU32(Out, 0x00010000);
    PutU16(Out, N);
    PutU16(Out, Range);
    PutU16(Out, FloorLog2(N));
    PutU16(Out, 16 * N - Range);
    std::size_t Offset = 12 + 16 * N;
    std::size_t HeadAt = 0;
    for (const Table& T : Tables) {
        if (std::string_view(T.Tag) == "head") HeadAt = Offset;
        PutU32(Out, FontTag(T.Tag));
        PutU32(Out, TAnsiFontSubset::TableChecksum(T.Bytes.data(), T.Bytes.size()));
        PutU32(Out, static_cast<std::uint32_t>(Offset));
        PutU32(Out, static_cast<std::uint32_t>(T.Bytes.size()));
        Offset += (T.Bytes.size() + 3) / 4 * 4;
    }
    for (const Table& T : Tables) {
        Out.insert(Out.end(), T.Bytes.begin(), T.Bytes.end());
        PadToFour(Out);
    }
    // The whole file's checksum comes out as the fixed value the format asks for.
    const std::uint32_t Adjustment = 0xB1B0AFBAu - TAnsiFontSubset::TableChecksum(Out.data(), Out.size());
    SetU16(Out, HeadAt + 8, Adjustment >> 16);
    SetU16(Out, HeadAt + 10, Adjustment & 0xFFFF);
    return Out;
}

} // namespace vellora
