// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fonts/FontTableSource.h"

namespace vellora {

// Builds the TrueType file of a composite font whose page codes are the source's
// glyph numbers. Every glyph keeps its number, so codes reach glyphs by identity
// with no map to write and no component reference to rewrite; the glyphs asked for
// (glyph 0 always among them), and every glyph they are built from, keep their
// outlines and metrics, and every other glyph is emptied, which costs its two or
// four bytes of "loca" and compresses to almost nothing; glyphs after the last one
// kept are left out (the glyph count ends there). The file holds the tables
// a font program of such a font needs: "cvt ", "fpgm" and "prep" when the source
// has them, "glyf", "head", "hhea", "hmtx", "loca", "maxp"; no character map, since
// no character code reaches the font. Glyph numbers beyond the font's glyph count
// are ignored. Throws EFontDataError("Cannot recieve data from font") when a table
// it needs is missing or unusable. Kept, when given, receives the numbers of the
// glyphs that keep their outlines, in ascending order.
std::vector<std::uint8_t> CreateGlyphSubset(const FontTableSource& Source, const std::vector<std::uint16_t>& Glyphs,
                                            std::vector<std::uint16_t>* Kept = nullptr);

} // namespace vellora
