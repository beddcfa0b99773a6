// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfFont.h"
#include "platform/fonts/TextShaping.h"

namespace vellora {

// The bits of a /CIDSet stream: bit 7 of byte 0 stands for CID 0, the stream ends
// with the byte of the highest CID given.
std::vector<std::uint8_t> CIDSetBits(const std::vector<std::uint16_t>& CIDs);

// An installed TrueType face used as a composite font: a Type0 font with the
// Identity-H encoding over a CIDFontType2 descendant whose CIDs are the face's own
// glyph numbers (CIDToGIDMap /Identity). Page text shows two-byte glyph numbers,
// so every glyph of the face can be drawn, in whatever order shaping puts them.
// At the end of the document it embeds the face subset by glyph number
// (CreateGlyphSubset), the advances of the glyphs drawn (/W), and a /ToUnicode map
// from each glyph to the characters it was drawn for, so that text extraction gives
// the characters back. Always embedded: glyph numbers mean nothing without the font.
class TPDFCompositeFont final : public TPDFFont {
public:
    // Opens Face through Catalogue for shaping and subsetting. Throws when the face
    // cannot be opened or holds no usable TrueType outlines.
    TPDFCompositeFont(const FontCatalogue& Catalogue, const InstalledFace& Face);
    ~TPDFCompositeFont() override;

    void Save(TPDFDocument& Document) override;

    const InstalledFace& Face() const { return Face_; }
    const ShapingFace& Shaper() const { return *Shaper_; }

    // A glyph drawn: its advance in 1/1000 em and the characters it stands for.
    struct UsedGlyph {
        int Width = 0;
        std::u32string Characters;
    };
    // Records a drawn glyph. Text extraction gives back the first non-empty
    // Characters recorded for a glyph.
    void MarkUsedGlyph(std::uint16_t Glyph, int Width, std::u32string_view Characters);
    const std::map<std::uint16_t, UsedGlyph>& UsedGlyphs() const { return UsedGlyphs_; }

private:
    InstalledFace Face_;
    std::unique_ptr<FontTableSource> Tables_;
    std::unique_ptr<ShapingFace> Shaper_;
    std::map<std::uint16_t, UsedGlyph> UsedGlyphs_;
};

} // namespace vellora
