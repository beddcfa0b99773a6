// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fonts/FontTableSource.h"

namespace vellora {

// Where one glyph's outline lies in a font's "glyf" table; Length 0 is an empty glyph.
struct GlyphSpan {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
};

// One component reference inside a composite glyph: where its glyph index sits.
struct ComponentRef {
    std::size_t IndexAt; // byte offset of glyphIndex inside the glyph
    std::uint16_t Glyph;
};

// Components of a composite glyph, as the TrueType layout gives them; a record
// running off the glyph ends the list, so any bytes are safe to read.
std::vector<ComponentRef> Components(const std::uint8_t* Data, std::size_t Length);

// Marks every glyph the marked ones are built from. Each glyph enters the work list
// once, when first marked, so cycles and deep nesting cost nothing extra and a
// hostile font cannot make the closure loop or explode.
void CloseOverComponents(FontBytes Glyf, const std::vector<GlyphSpan>& Glyphs, std::vector<bool>& Used);

// What a subset keeps, decided before any table is written: the glyphs (after the
// closure), their new numbers, and the code that reaches each.
struct SubsetPlan {
    // Source glyphs written, in source order; the first gets new number FirstNewGlyph.
    std::vector<std::uint16_t> Kept;
    // The new number of each source glyph; 0 for a glyph not written.
    std::vector<std::uint16_t> NewNumber;
    // For each kept glyph (in Kept order), the single-byte code and the character
    // that reach it; both 0 when no code does.
    struct CodeMapping {
        std::uint8_t AnsiCode = 0;
        std::uint16_t UnicodeCode = 0;
        std::uint16_t SourceGlyph = 0;
        std::uint16_t NewGlyph = 0;
    };
    std::vector<CodeMapping> Codes;
};

// Kept glyphs are renumbered from here; 0 to 2 are the empty glyphs every subset starts with.
constexpr std::uint16_t FirstNewGlyph = 3;

// The plan for the marked glyphs (Used, after CloseOverComponents): non-empty marked
// glyphs are kept in source order. FirstCode[g] is the first character that reaches
// glyph g (0x10000 when none); its WinAnsi code, when it has one, maps it. Throws
// EFontDataError when the glyph count would overflow 16 bits.
SubsetPlan PlanSubset(const std::vector<GlyphSpan>& Glyphs, const std::vector<bool>& Used,
                      const std::vector<std::uint32_t>& FirstCode);

// The plan for a subset that keeps every glyph's number (a font whose page codes
// are glyph numbers): non-empty marked glyphs are kept in source order, each with
// its own number as its new one. No codes: such a subset has no character map.
SubsetPlan PlanKeptGlyphs(const std::vector<GlyphSpan>& Glyphs, const std::vector<bool>& Used);

} // namespace vellora
