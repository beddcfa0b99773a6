// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fonts/FontTableSource.h"

namespace vellora {

// One glyph of a shaped run. Advance and offsets are in font units.
struct ShapedGlyph {
    std::uint16_t Glyph = 0;
    std::int32_t Advance = 0;        // pen advance after the glyph, kerning included
    std::int32_t NominalAdvance = 0; // the glyph's own advance from "hmtx"
    std::int32_t XOffset = 0;        // where the glyph is drawn, from the pen
    std::int32_t YOffset = 0;
    // The characters this glyph stands for: [First, First + Count) in the text
    // given to Shape. Count is 0 for the second and later glyphs of one character
    // (or of one ligature), so each character is given back once.
    std::size_t First = 0;
    std::size_t Count = 0;
};

// A face opened for shaping: characters to glyphs with the font's own rules
// (joining forms, ligatures, mark placement, mirroring in right-to-left runs).
// Reads its tables from Source, which must outlive the face; the shaping engine
// checks every table it reads.
class ShapingFace {
public:
    explicit ShapingFace(const FontTableSource& Source);
    ~ShapingFace();
    ShapingFace(const ShapingFace&) = delete;
    ShapingFace& operator=(const ShapingFace&) = delete;

    // Font units per em (1000 when the font does not say).
    int UnitsPerEm() const;
    // The face's glyph for Character, 0 when it has none.
    std::uint16_t NominalGlyph(char32_t Character) const;

    // Shapes Text[Start, Start + Length) as one run of one script and direction,
    // the rest of Text being context (so letters join across run boundaries).
    // Glyphs come in visual order, left to right, whatever the direction.
    std::vector<ShapedGlyph> Shape(std::u32string_view Text, std::size_t Start, std::size_t Length,
                                   bool RightToLeft) const;

private:
    struct Engine;
    std::unique_ptr<Engine> Engine_;
};

// The embedding level of each character of a line under the Unicode
// bidirectional algorithm, the paragraph's direction taken from its first
// strong character (left to right when it has none). Odd levels run right to left.
std::vector<std::uint8_t> BidiLevels(std::u32string_view Text);

// Visual order of a line's characters from their levels (rule L2): Order[i] is
// the logical index of the character shown i-th from the left.
std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& Levels);

// How a character takes part in choosing fonts and runs.
enum class CharacterRole {
    Ordinary,
    Space,     // a space separator: drawn in the font of the text around it
    Mark,      // a combining mark: drawn in its base letter's font when it can be
    Ignorable, // a format control or variation selector: shapes with its neighbours, never drawn alone
};
CharacterRole RoleOf(char32_t Character);

// A code for each character's script (Latin, Arabic, Han, ...); characters common
// to all scripts (spaces, digits, punctuation) and combining marks take the script
// of the character before them (or after, at the start), so that a line splits
// into runs only where the writing system really changes.
std::vector<std::uint32_t> ScriptRuns(std::u32string_view Text);

} // namespace vellora
