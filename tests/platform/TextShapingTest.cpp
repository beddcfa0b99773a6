// SPDX-License-Identifier: GPL-3.0-or-later
// Shaping and direction: joined Arabic letters, glyphs in visual order, each
// character given back once, and the bidirectional levels and order of a line.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/fonts/FontCatalogue.h"
#include "platform/fonts/TextShaping.h"

namespace vellora {
namespace {

std::unique_ptr<FontTableSource> Tables(const std::string& Family) {
    const auto Face = SystemFontCatalogue().SelectFace(Family, false, false);
    if (!Face) return nullptr;
    return SystemFontCatalogue().OpenTables(*Face);
}

TEST(TextShaping, ArabicLettersJoinAndComeRightToLeft) {
    const auto Source = Tables("DejaVu Sans");
    ASSERT_TRUE(Source);
    const ShapingFace Face(*Source);
    const std::u32string_view Text = U"\u0633\u0631\u064A"; // سري
    const auto Glyphs = Face.Shape(Text, 0, Text.size(), true);
    ASSERT_EQ(Glyphs.size(), 3u);
    // Left to right on the page: the last letter first, each once, in its joined
    // form (the first letter's initial form is not its isolated glyph).
    EXPECT_EQ(Glyphs[0].First, 2u);
    EXPECT_EQ(Glyphs[2].First, 0u);
    for (const auto& G : Glyphs) EXPECT_EQ(G.Count, 1u);
    EXPECT_NE(Glyphs[2].Glyph, Face.NominalGlyph(U'\u0633'));
    EXPECT_GT(Glyphs[2].Advance, 0);
}

TEST(TextShaping, ALetterAndItsMarkGiveTheirCharactersBackOnce) {
    const auto Source = Tables("DejaVu Sans");
    ASSERT_TRUE(Source);
    const ShapingFace Face(*Source);
    const std::u32string_view Text = U"e\u0301x"; // e, combining acute, x
    const auto Glyphs = Face.Shape(Text, 0, Text.size(), false);
    std::size_t Given = 0;
    for (const auto& G : Glyphs) Given += G.Count;
    EXPECT_EQ(Given, Text.size());
    EXPECT_EQ(Face.NominalGlyph(U'\uE000'), 0);
    EXPECT_EQ(Face.UnitsPerEm(), 2048);
}

TEST(TextShaping, LevelsAndVisualOrderOfALine) {
    // "ab سر": a left-to-right paragraph holding a right-to-left run.
    const auto Levels = BidiLevels(U"ab \u0633\u0631");
    EXPECT_EQ(Levels, (std::vector<std::uint8_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(VisualOrder(Levels), (std::vector<std::size_t>{0, 1, 2, 4, 3}));
    // A paragraph that starts right to left puts its Latin run on the left end.
    const auto Rtl = BidiLevels(U"\u0633 ab");
    EXPECT_EQ(Rtl, (std::vector<std::uint8_t>{1, 1, 2, 2}));
    EXPECT_EQ(VisualOrder(Rtl), (std::vector<std::size_t>{2, 3, 1, 0}));
    EXPECT_TRUE(BidiLevels(U"").empty());
    EXPECT_TRUE(VisualOrder({}).empty());
}

TEST(TextShaping, RolesAndScriptRuns) {
    EXPECT_EQ(RoleOf(U' '), CharacterRole::Space);
    EXPECT_EQ(RoleOf(U'\u3000'), CharacterRole::Space);
    EXPECT_EQ(RoleOf(U'\u0301'), CharacterRole::Mark);
    EXPECT_EQ(RoleOf(U'\u200D'), CharacterRole::Ignorable);
    EXPECT_EQ(RoleOf(U'\uFE0F'), CharacterRole::Ignorable);
    EXPECT_EQ(RoleOf(U'A'), CharacterRole::Ordinary);
    // Spaces and digits take the script around them; a line splits only where the
    // writing changes.
    const auto Scripts = ScriptRuns(U"1 ab \u673A\u5BC6 2");
    EXPECT_EQ(Scripts[0], Scripts[2]); // leading neutrals take the first script
    EXPECT_EQ(Scripts[3], Scripts[4]);
    EXPECT_NE(Scripts[3], Scripts[5]);
    EXPECT_EQ(Scripts[5], Scripts[8]);
}

} // namespace
} // namespace vellora
