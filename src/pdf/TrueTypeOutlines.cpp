// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/TrueTypeOutlines.h"

#include <algorithm>

#include "pdf/BigEndian.h"
#include "pdf/PdfErrors.h"

namespace vellora {

namespace {

// A copy of the first N bytes of a table, zero-filled when it is shorter.
std::vector<std::uint8_t> FirstBytes(FontBytes T, std::size_t N) {
    std::vector<std::uint8_t> Out(T.begin(), T.begin() + static_cast<std::ptrdiff_t>(std::min(N, T.size())));
    Out.resize(N, 0);
    return Out;
}

} // namespace

// Declared noreturn in the header, which lets RequiredTable dereference its optional right after
// the check.
void FailFontRead() {
    throw EFontDataError("Cannot recieve data from font");
}

FontBytes RequiredTable(const FontTableSource& Source, const char* Tag) {
    auto T = Source.Table(FontTag(Tag));
    if (!T) FailFontRead();
    return *T;
}

// Copies the three headers, keeps views of the larger tables, then turns each pair of neighbouring
// "loca" entries into a span of "glyf".
TrueTypeOutlines LoadOutlines(const FontTableSource& Source) {
    TrueTypeOutlines Out;
    // These three may be absent: the optional stays empty and WriteSubset leaves the table out.
    Out.Cvt = Source.Table(FontTag("cvt "));
    Out.Fpgm = Source.Table(FontTag("fpgm"));
    Out.Prep = Source.Table(FontTag("prep"));
    const FontBytes HeadTable = RequiredTable(Source, "head");
    const FontBytes HheaTable = RequiredTable(Source, "hhea");
    const FontBytes MaxpTable = RequiredTable(Source, "maxp");
    // Fields read below must really be there.
    if (HeadTable.size() < 54 || HheaTable.size() < 36 || MaxpTable.size() < 6) FailFontRead();
    // Copies rather than views, because WriteSubset patches the "loca" format and the glyph counts
    // in them.
    Out.Head = FirstBytes(HeadTable, 54);
    Out.Hhea = FirstBytes(HheaTable, 36);
    Out.Maxp = FirstBytes(MaxpTable, 32);
    Out.Hmtx = RequiredTable(Source, "hmtx");
    Out.Loca = RequiredTable(Source, "loca");
    Out.Glyf = RequiredTable(Source, "glyf");

    const bool LongOffsets = ReadU16(Out.Head, 50) != 0;
    const std::size_t NumGlyphs = ReadU16(Out.Maxp, 4);
    // A 12-byte "loca" holds 6 short entries or 3 long ones.
    const std::size_t LocaEntries = Out.Loca.size() / (LongOffsets ? 4 : 2);
    auto Location = [&](std::size_t G) -> std::size_t {
        // Short entries store half the byte offset, so a stored 50 means byte 100.
        return LongOffsets ? ReadU32(Out.Loca, 4 * G) : std::size_t(ReadU16(Out.Loca, 2 * G)) * 2;
    };
    Out.Glyphs.assign(NumGlyphs, GlyphSpan{});
    for (std::size_t G = 0; G < NumGlyphs; ++G) {
        // A glyph ends where the next one starts, so N glyphs need N + 1 entries.
        if (G + 1 >= LocaEntries) break;
        const std::size_t Start = Location(G), End = Location(G + 1);
        // Equal offsets mean a glyph without an outline. Reversed or out-of-range ones are treated
        // alike, so every span that is filled in lies inside "glyf".
        if (End <= Start || End > Out.Glyf.size() || End > 0xFFFFFFFFu) continue;
        Out.Glyphs[G].Offset = static_cast<std::uint32_t>(Start);
        Out.Glyphs[G].Length = static_cast<std::uint32_t>(End - Start);
    }
    return Out;
}

} // namespace vellora
