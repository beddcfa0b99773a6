// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/SubsetPlan.h"

#include "pdf/PdfErrors.h"
#include "pdf/WinAnsi.h"

namespace vellora {

std::vector<ComponentRef> Components(const std::uint8_t* Data, std::size_t Length) {
    std::vector<ComponentRef> Refs;
    // A composite glyph has a contour count of -1, the bytes FF FF. Simple glyphs, and empty ones
    // too short to hold a count, have no components.
    if (Length < 2 || Data[0] != 0xFF || Data[1] != 0xFF) return Refs;
    // The records follow the contour count and four bounding box values, two bytes each.
    std::size_t At = 10;
    for (;;) {
        if (At + 4 > Length) break;
        const std::uint16_t Flags = static_cast<std::uint16_t>((Data[At] << 8) | Data[At + 1]);
        Refs.push_back({At + 2, static_cast<std::uint16_t>((Data[At + 2] << 8) | Data[At + 3])});
        // Flags and index take 4 bytes, the two arguments 4 or 2, and the transform 0, 2, 4 or 8.
        // With flags 0x0029 that is 4 + 4 + 2 = 10, so a first record at 10 puts the next at 20.
        std::size_t Size = 4 + ((Flags & 0x0001) ? 4 : 2);
        if (Flags & 0x0008)
            Size += 2;
        else if (Flags & 0x0040)
            Size += 4;
        else if (Flags & 0x0080)
            Size += 8;
        At += Size;
        if (!(Flags & 0x0020)) break;
    }
    return Refs;
}

// Used needs an entry for each glyph, and every marked span must lie inside Glyf; neither is
// checked here.
void CloseOverComponents(FontBytes Glyf, const std::vector<GlyphSpan>& Glyphs, std::vector<bool>& Used) {
    std::vector<std::size_t> Work;
    for (std::size_t G = 0; G < Glyphs.size(); ++G)
        if (Used[G]) Work.push_back(G);
    while (!Work.empty()) {
        const std::size_t G = Work.back();
        Work.pop_back();
        const GlyphSpan& Marked = Glyphs[G];
        for (const ComponentRef& Ref : Components(Glyf.data() + Marked.Offset, Marked.Length)) {
            // An index past the last glyph is skipped. Marking before the push is what keeps a
            // glyph from entering the list twice.
            if (Ref.Glyph < Glyphs.size() && !Used[Ref.Glyph]) {
                Used[Ref.Glyph] = true;
                Work.push_back(Ref.Glyph);
            }
        }
    }
}

SubsetPlan PlanSubset(const std::vector<GlyphSpan>& Glyphs, const std::vector<bool>& Used,
                      const std::vector<std::uint32_t>& FirstCode) {
    SubsetPlan Plan;
    Plan.NewNumber.assign(Glyphs.size(), 0);
    for (std::size_t G = 0; G < Glyphs.size(); ++G) {
        if (Used[G] && Glyphs[G].Length > 0) {
            // With glyphs 5 and 9 kept, 5 becomes 3 and 9 becomes 4. The cast can wrap for a huge
            // font, but the count check below throws before such a plan is returned.
            Plan.NewNumber[G] = static_cast<std::uint16_t>(FirstNewGlyph + Plan.Kept.size());
            Plan.Kept.push_back(static_cast<std::uint16_t>(G));
        }
    }
    // The glyph count field is 16-bit; a source with 65535 glyphs cannot carry 3 more.
    if (Plan.Kept.size() + FirstNewGlyph > 0xFFFF) throw EFontDataError("The font subset has too many glyphs");
    Plan.Codes.reserve(Plan.Kept.size());
    for (std::uint16_t G : Plan.Kept) {
        SubsetPlan::CodeMapping Mapping;
        Mapping.SourceGlyph = G;
        Mapping.NewGlyph = Plan.NewNumber[G];
        const std::uint32_t Code = FirstCode[G];
        // The "none" value 0x10000 and characters above U+FFFF both stop here and leave the codes
        // 0.
        if (Code < 0x10000) {
            const std::uint8_t Ansi = UnicodeToWinAnsi(static_cast<std::uint16_t>(Code));
            if (Ansi != 0) {
                Mapping.AnsiCode = Ansi;
                Mapping.UnicodeCode = WinAnsiToUnicode(Ansi);
            }
        }
        Plan.Codes.push_back(Mapping);
    }
    return Plan;
}

SubsetPlan PlanKeptGlyphs(const std::vector<GlyphSpan>& Glyphs, const std::vector<bool>& Used) {
    SubsetPlan Plan;
    Plan.NewNumber.assign(Glyphs.size(), 0);
    // Used may be shorter than Glyphs here; glyphs beyond its end count as unmarked. A kept glyph
    // 0 has new number 0, the same as one not written, so only Kept tells them apart.
    for (std::size_t G = 0; G < Glyphs.size() && G < Used.size(); ++G) {
        if (Used[G] && Glyphs[G].Length > 0) {
            Plan.NewNumber[G] = static_cast<std::uint16_t>(G);
            Plan.Kept.push_back(static_cast<std::uint16_t>(G));
        }
    }
    return Plan;
}

} // namespace vellora
