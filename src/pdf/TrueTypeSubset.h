// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/SubsetPlan.h"
#include "pdf/TrueTypeOutlines.h"
#include "platform/fonts/FontCatalogue.h"

namespace vellora {

// Builds a reduced TrueType file holding only the glyphs of the characters a
// simple (single-byte, WinAnsi) font has drawn, and the glyphs those are built
// from. Glyphs are renumbered from 3, the character maps are built anew, and the
// naming and PostScript tables are fixed ones. A run plans first (SubsetPlan: the
// glyphs kept, their closure, new numbers and codes) and then writes each table
// from the plan. One instance serves one run.
class TAnsiFontSubset {
public:
    // The whole run. Codes holds Count code points in ascending order; Stream
    // receives the font file (stays empty when Count is 0). Tables come from
    // Source. Throws EFontDataError("Cannot recieve data from font") when a
    // required table is missing or unusable.
    void BuildSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t Style,
                     std::uint16_t Count, const std::uint16_t* Codes, std::vector<std::uint8_t>& Stream);

    // Sum modulo 2^32 of big-endian 32-bit words, the last one zero-filled.
    static std::uint32_t TableChecksum(const std::uint8_t* Bytes, std::size_t Length);

private:
    void LoadTables(const FontTableSource& Source);
    void ReadCharacterMap(FontBytes Cmap);
    bool InSomeSegment(std::uint16_t Code) const;
    std::uint16_t FindGlyph(std::uint16_t Code) const;
    std::uint16_t GlyphInSegment(std::size_t Segment, std::uint16_t Code) const;
    std::vector<std::uint32_t> FirstCodeOfGlyphs() const;
    std::vector<std::uint8_t> WriteCmap(const SubsetPlan& Plan) const;
    std::vector<std::uint8_t> WriteHmtx(const SubsetPlan& Plan) const;
    void WriteGlyfAndLoca(const SubsetPlan& Plan, std::vector<std::uint8_t>& Glyf,
                          std::vector<std::uint8_t>& Loca) const;
    void WriteSubset(const SubsetPlan& Plan, std::vector<std::uint8_t>& Stream) const;

    // The glyph tables, viewed where the source keeps them for the run.
    TrueTypeOutlines Outlines_;
    std::size_t SegCount_ = 0;
    std::vector<std::uint16_t> EndCode_, StartCode_, IdRangeOffset_, GlyphIdArray_;
    std::vector<std::int16_t> IdDelta_;
};

// Subsets the installed face FontName in Style (bit 1 bold, bit 2 italic).
// A face named "MARLETT" (any letter case) is copied whole instead.
void CreateFontSubset(const std::string& FontName, std::uint8_t Style, std::vector<std::uint8_t>& Stream,
                      std::uint16_t Count, const std::uint16_t* Codes,
                      const FontCatalogue& Catalogue = SystemFontCatalogue());

// The same, reading the font from Source.
void CreateFontSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t Style,
                      std::vector<std::uint8_t>& Stream, std::uint16_t Count, const std::uint16_t* Codes);

} // namespace vellora
