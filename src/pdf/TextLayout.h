// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

class TPDFFonts;
class TPDFCompositeFont;

// One glyph placed on a line. Distances are in 1/1000 em of the font size.
struct PlacedGlyph {
    std::uint16_t Glyph = 0;
    int Width = 0;             // the advance the font's /W gives the glyph
    long double Kerning = 0;   // what the pen moves beyond Width (negative: less)
    long double XOffset = 0;   // the glyph is drawn this far right of the pen
    long double YOffset = 0;   // and this far up
    std::u32string Characters; // what the glyph stands for; empty for the later glyphs of one character
};

// Glyphs of one composite font, left to right.
struct GlyphRun {
    TPDFCompositeFont* Font = nullptr;
    std::vector<PlacedGlyph> Glyphs;
};

// A line of text laid out for drawing.
struct TextLine {
    std::vector<GlyphRun> Runs; // in visual order, left to right
    long double Width = 0;      // the pen's whole advance, 1/1000 em
    std::u32string Missing;     // characters no installed face has, each once, left out
};

// Lays out one line in the composite fonts of Fonts, for text asked for in Name and
// Style: control characters become spaces; each character is drawn in the
// requested face when it is installed as TrueType and has it, else in the face the
// catalogue finds for it (spaces, combining marks and format controls stay with
// the text around them when that face has them); the line is put in visual order
// by the bidirectional algorithm and each run of one face, script and direction is
// shaped (joining, ligatures, mark placement). Characters no face has are left out
// and listed in Missing. Creates the fonts it needs; marks no glyph as used.
TextLine LayOutLine(TPDFFonts& Fonts, const std::string& Name, std::uint8_t Style, std::u32string_view Text);

} // namespace vellora
