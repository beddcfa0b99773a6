// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/SubsetPlan.h"
#include "platform/fonts/FontTableSource.h"

namespace vellora {

// The tables of a TrueType font that hold its glyphs, read for subsetting: copies
// of the fixed-size headers a subset rewrites, views of the rest (valid as long as
// the source), and where each glyph lies in "glyf".
struct TrueTypeOutlines {
    std::vector<std::uint8_t> Head; // the first 54 bytes of "head"
    std::vector<std::uint8_t> Hhea; // the first 36 bytes of "hhea"
    std::vector<std::uint8_t> Maxp; // the first 32 bytes of "maxp", zero-filled
    FontBytes Hmtx, Loca, Glyf;
    std::optional<FontBytes> Cvt, Fpgm, Prep;
    // One span per glyph (numGlyphs from "maxp"). A glyph whose location lies
    // outside "glyf", or beyond a short "loca", is empty.
    std::vector<GlyphSpan> Glyphs;
};

// Reads Source's outline tables. Throws EFontDataError("Cannot recieve data from
// font") when "head", "hhea", "maxp", "hmtx", "loca" or "glyf" is missing, or a
// header is too short to hold the fields read from it.
TrueTypeOutlines LoadOutlines(const FontTableSource& Source);

// Throws EFontDataError("Cannot recieve data from font").
[[noreturn]] void FailFontRead();

// Source's table Tag, or FailFontRead when it has none.
FontBytes RequiredTable(const FontTableSource& Source, const char* Tag);

} // namespace vellora
