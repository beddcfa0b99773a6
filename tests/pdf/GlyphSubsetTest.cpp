// SPDX-License-Identifier: GPL-3.0-or-later
// The glyph-number subset of composite fonts: glyphs keep their numbers, the ones
// drawn (and what they are built from) keep their outlines and advances, every
// other glyph is emptied; broken fonts are refused or read as empty, never overrun.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string_view>

#include "SubsetTestFont.h"
#include "pdf/GlyphSubset.h"
#include "pdf/PdfErrors.h"
#include "pdf/TrueTypeOutlines.h"
#include "pdf/TrueTypeSubset.h"
#include "platform/fonts/TextShaping.h"

namespace vellora {
namespace {

using namespace vellora::testing;

FontBytes GlyphBytes(const TrueTypeOutlines& O, std::size_t G) {
    return O.Glyf.subspan(O.Glyphs[G].Offset, O.Glyphs[G].Length);
}

std::int16_t Contours(const TrueTypeOutlines& O, std::size_t G) {
    const FontBytes B = GlyphBytes(O, G);
    return B.size() < 2 ? 0 : static_cast<std::int16_t>((B[0] << 8) | B[1]);
}

std::uint16_t Advance(const TrueTypeOutlines& O, std::size_t G) {
    const std::size_t Long = static_cast<std::size_t>((O.Hhea[34] << 8) | O.Hhea[35]);
    const std::size_t At = 4 * std::min(G, Long - 1);
    return static_cast<std::uint16_t>((O.Hmtx[At] << 8) | O.Hmtx[At + 1]);
}

TEST(GlyphSubset, GlyphsKeepTheirNumbersOutlinesAndAdvances) {
    const auto Face = SystemFontCatalogue().SelectFace("DejaVu Sans", false, false);
    ASSERT_TRUE(Face);
    const auto Source = SystemFontCatalogue().OpenTables(*Face);
    const TrueTypeOutlines From = LoadOutlines(*Source);
    const ShapingFace Shaper(*Source);
    // "é" and "Å" are built from other glyphs in this face; "Ж" and "ب" are plain.
    std::vector<std::uint16_t> Asked;
    for (char32_t C : std::u32string_view(U"\u00E9\u00C5\u0416\u0628")) Asked.push_back(Shaper.NominalGlyph(C));
    std::vector<std::uint16_t> Components;
    for (std::uint16_t G : Asked) {
        ASSERT_NE(G, 0);
        if (Contours(From, G) < 0) {
            const FontBytes B = GlyphBytes(From, G);
            Components.push_back(static_cast<std::uint16_t>((B[12] << 8) | B[13])); // the first component
        }
    }
    ASSERT_FALSE(Components.empty()) << "the face no longer builds any of these from components";
    Asked.push_back(60000); // past the face's glyphs: ignored

    const std::vector<std::uint8_t> Program = CreateGlyphSubset(*Source, Asked);
    const MemoryFontTableSource Subset(Program);
    const TrueTypeOutlines To = LoadOutlines(Subset);
    std::vector<bool> Kept(From.Glyphs.size(), false);
    Kept[0] = true;
    for (std::uint16_t G : Asked)
        if (G < Kept.size()) Kept[G] = true;
    for (std::uint16_t G : Components) Kept[G] = true;
    // The glyph count ends with the last glyph kept (one asked for, or a component).
    ASSERT_FALSE(To.Glyphs.empty());
    ASSERT_LE(To.Glyphs.size(), From.Glyphs.size());
    EXPECT_GT(To.Glyphs.back().Length, 0u);
    for (std::size_t G = 0; G < Kept.size(); ++G)
        if (Kept[G]) {
            EXPECT_LT(G, To.Glyphs.size());
        }
    std::size_t NonEmpty = 0;
    for (std::size_t G = 0; G < To.Glyphs.size(); ++G) {
        if (Kept[G]) {
            const FontBytes A = GlyphBytes(From, G), B = GlyphBytes(To, G);
            EXPECT_TRUE(std::equal(A.begin(), A.end(), B.begin(), B.end())) << "glyph " << G;
            EXPECT_EQ(Advance(To, G), Advance(From, G)) << "glyph " << G;
        }
        NonEmpty += To.Glyphs[G].Length > 0;
    }
    // Only what was asked for and its components, however many other glyphs the face has.
    EXPECT_LE(NonEmpty, Asked.size() + Components.size() + 4);
    EXPECT_LT(Program.size(), From.Glyf.size() / 10);

    // The file as a whole sums to the fixed value, and FreeType draws its glyphs.
    EXPECT_EQ(TAnsiFontSubset::TableChecksum(Program.data(), Program.size()), 0xB1B0AFBAu);
    FT_Library Library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&Library), 0);
    FT_Face Loaded = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(Library, Program.data(), static_cast<FT_Long>(Program.size()), 0, &Loaded), 0);
    for (std::size_t I = 0; I + 1 < Asked.size(); ++I) {
        EXPECT_EQ(FT_Load_Glyph(Loaded, Asked[I], FT_LOAD_NO_SCALE), 0);
        EXPECT_GT(Loaded->glyph->outline.n_points, 0) << "glyph " << Asked[I];
    }
    FT_Done_Face(Loaded);
    FT_Done_FreeType(Library);
}

TEST(GlyphSubset, BrokenFontsAreRefusedOrReadAsEmpty) {
    TableMapSource Font = InstalledTables("DejaVu Sans");
    ASSERT_FALSE(Font.Tables.empty());
    const std::vector<std::uint16_t> Glyphs = {0, 36, 37, 1000};

    // A table the subset cannot do without.
    for (const char* Tag : {"glyf", "loca", "head", "hhea", "maxp", "hmtx"}) {
        TableMapSource Missing = Font;
        Missing.Tables.erase(Tag);
        EXPECT_THROW(CreateGlyphSubset(Missing, Glyphs), EFontDataError) << Tag;
    }
    // Truncated tables: glyphs whose outlines lie past "glyf", a "loca" that ends
    // early, an "hmtx" with no room for its metrics. The subset still comes out,
    // with those glyphs empty.
    TableMapSource Short = Font;
    Short.Tables["glyf"].resize(Short.Tables["glyf"].size() / 3);
    Short.Tables["loca"].resize(40);
    Short.Tables["hmtx"].resize(6);
    const MemoryFontTableSource Written(CreateGlyphSubset(Short, Glyphs));
    const TrueTypeOutlines Read = LoadOutlines(Written);
    ASSERT_EQ(Read.Glyphs.size(), 1001u);
    EXPECT_EQ(Read.Glyphs[1000].Length, 0u);

    // A composite glyph that names itself and a glyph past the end: the closure
    // stays bounded.
    TableMapSource Loop = Font;
    Bytes& Glyf = Loop.Tables["glyf"];
    const TrueTypeOutlines O = LoadOutlines(Font);
    const std::size_t At = O.Glyphs[36].Offset;
    ASSERT_GE(O.Glyphs[36].Length, 16u);
    const std::uint8_t Composite[] = {0xFF, 0xFF, 0,    0,   0, 0, 0, 0, 0, 0, // contours -1, box
                                      0x00, 0x20, 0x00, 36,                    // more components, glyph 36
                                      0x00, 0x00, 0xFF, 0xF0};                 // glyph 65520, the last
    std::copy(std::begin(Composite), std::end(Composite), Glyf.begin() + static_cast<std::ptrdiff_t>(At));
    EXPECT_NO_THROW(CreateGlyphSubset(Loop, Glyphs));
}

TEST(GlyphSubset, AFaceOfACollection) {
    // The Chinese, Japanese and Korean face of the package list comes in a collection.
    const auto Face = SystemFontCatalogue().FindFaceFor(U'\u673A', "DejaVu Sans", false, false);
    ASSERT_TRUE(Face) << "no installed face has 机";
    const auto Source = SystemFontCatalogue().OpenTables(*Face);
    const ShapingFace Shaper(*Source);
    const std::uint16_t G = Shaper.NominalGlyph(U'\u673A');
    ASSERT_NE(G, 0);
    const std::vector<std::uint8_t> Program = CreateGlyphSubset(*Source, {G});
    const MemoryFontTableSource Subset(Program);
    const TrueTypeOutlines To = LoadOutlines(Subset), From = LoadOutlines(*Source);
    const FontBytes A = GlyphBytes(From, G), B = GlyphBytes(To, G);
    EXPECT_TRUE(std::equal(A.begin(), A.end(), B.begin(), B.end()));
    EXPECT_LT(Program.size(), 400'000u);
}

} // namespace
} // namespace vellora
