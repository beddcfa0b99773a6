// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts/TextShaping.h"

#include <fribidi.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace vellora {

namespace {

// The shaping engine asks for tables by tag; each is handed out from the source
// without a copy (the source keeps the bytes alive for the face's life).
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t Tag, void* UserData) {
    const auto& Source = *static_cast<const FontTableSource*>(UserData);
    const std::optional<FontBytes> Bytes = Tag == HB_TAG_NONE ? Source.WholeFont() : Source.Table(Tag);
    if (!Bytes || Bytes->empty()) return hb_blob_get_empty();
    return hb_blob_create(reinterpret_cast<const char*>(Bytes->data()), static_cast<unsigned>(Bytes->size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

bool IsNeutralScript(hb_script_t Script) {
    return Script == HB_SCRIPT_COMMON || Script == HB_SCRIPT_INHERITED || Script == HB_SCRIPT_UNKNOWN;
}

} // namespace

struct ShapingFace::Engine {
    hb_face_t* Face = nullptr;
    hb_font_t* Font = nullptr;
    int Upm = 1000;
    ~Engine() {
        hb_font_destroy(Font);
        hb_face_destroy(Face);
    }
};

ShapingFace::ShapingFace(const FontTableSource& Source) : Engine_(std::make_unique<Engine>()) {
    Engine_->Face = hb_face_create_for_tables(ReferenceTable, const_cast<FontTableSource*>(&Source), nullptr);
    const unsigned Upm = hb_face_get_upem(Engine_->Face);
    // Units per em outside the range the font format allows would make every
    // measure meaningless; such a face is measured as if it had 1000.
    Engine_->Upm = Upm >= 16 && Upm <= 16384 ? static_cast<int>(Upm) : 1000;
    Engine_->Font = hb_font_create(Engine_->Face);
    hb_font_set_scale(Engine_->Font, Engine_->Upm, Engine_->Upm);
}

ShapingFace::~ShapingFace() = default;

int ShapingFace::UnitsPerEm() const {
    return Engine_->Upm;
}

std::uint16_t ShapingFace::NominalGlyph(char32_t Character) const {
    hb_codepoint_t Glyph = 0;
    if (!hb_font_get_nominal_glyph(Engine_->Font, Character, &Glyph) || Glyph > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(Glyph);
}

std::vector<ShapedGlyph> ShapingFace::Shape(std::u32string_view Text, std::size_t Start, std::size_t Length,
                                            bool RightToLeft) const {
    std::vector<ShapedGlyph> Glyphs;
    if (Length == 0 || Start > Text.size() || Length > Text.size() - Start) return Glyphs;
    hb_script_t Script = HB_SCRIPT_COMMON;
    for (std::size_t I = Start; I < Start + Length && IsNeutralScript(Script); ++I)
        Script = hb_unicode_script(hb_unicode_funcs_get_default(), Text[I]);

    hb_buffer_t* Buffer = hb_buffer_create();
    // Marks keep clusters of their own, so a base letter drawn alone and with a
    // mark gives back the same character.
    hb_buffer_set_cluster_level(Buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf32(Buffer, reinterpret_cast<const std::uint32_t*>(Text.data()), static_cast<int>(Text.size()),
                        static_cast<unsigned>(Start), static_cast<int>(Length));
    hb_buffer_set_direction(Buffer, RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(Buffer, IsNeutralScript(Script) ? HB_SCRIPT_LATIN : Script);
    // No language: the user's locale must not change the glyphs, so that the same
    // text gives the same file everywhere.
    hb_shape(Engine_->Font, Buffer, nullptr, 0);

    unsigned Count = 0;
    const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
    const hb_glyph_position_t* Positions = hb_buffer_get_glyph_positions(Buffer, nullptr);
    // Each cluster covers the characters up to the next cluster's start.
    std::vector<std::size_t> Starts;
    for (unsigned I = 0; I < Count; ++I) Starts.push_back(Infos[I].cluster);
    std::sort(Starts.begin(), Starts.end());
    Starts.erase(std::unique(Starts.begin(), Starts.end()), Starts.end());
    std::vector<bool> Given(Starts.size(), false);
    Glyphs.reserve(Count);
    for (unsigned I = 0; I < Count; ++I) {
        ShapedGlyph G;
        G.Glyph = Infos[I].codepoint <= 0xFFFF ? static_cast<std::uint16_t>(Infos[I].codepoint) : 0;
        G.Advance = Positions[I].x_advance;
        G.NominalAdvance = hb_font_get_glyph_h_advance(Engine_->Font, G.Glyph);
        G.XOffset = Positions[I].x_offset;
        G.YOffset = Positions[I].y_offset;
        const std::size_t Cluster = Infos[I].cluster;
        const auto At =
            static_cast<std::size_t>(std::lower_bound(Starts.begin(), Starts.end(), Cluster) - Starts.begin());
        if (!Given[At]) {
            Given[At] = true;
            const std::size_t End = At + 1 < Starts.size() ? Starts[At + 1] : Start + Length;
            G.First = Cluster;
            G.Count = End > Cluster ? End - Cluster : 0;
        }
        Glyphs.push_back(G);
    }
    hb_buffer_destroy(Buffer);
    return Glyphs;
}

std::vector<std::uint8_t> BidiLevels(std::u32string_view Text) {
    std::vector<std::uint8_t> Levels(Text.size(), 0);
    if (Text.empty()) return Levels;
    const auto Length = static_cast<FriBidiStrIndex>(Text.size());
    std::vector<FriBidiChar> Chars(Text.begin(), Text.end());
    std::vector<FriBidiCharType> Types(Text.size());
    std::vector<FriBidiBracketType> Brackets(Text.size());
    std::vector<FriBidiLevel> Found(Text.size());
    fribidi_get_bidi_types(Chars.data(), Length, Types.data());
    fribidi_get_bracket_types(Chars.data(), Length, Types.data(), Brackets.data());
    FriBidiParType Direction = FRIBIDI_PAR_ON;
    // A failure (only when memory runs out) leaves the line left to right.
    if (fribidi_get_par_embedding_levels_ex(Types.data(), Brackets.data(), Length, &Direction, Found.data()) == 0)
        return Levels;
    for (std::size_t I = 0; I < Text.size(); ++I) Levels[I] = static_cast<std::uint8_t>(Found[I]);
    return Levels;
}

std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& Levels) {
    std::vector<std::size_t> Order(Levels.size());
    for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = I;
    if (Levels.empty()) return Order;
    const std::uint8_t Highest = *std::max_element(Levels.begin(), Levels.end());
    std::uint8_t LowestOdd = 255;
    for (std::uint8_t L : Levels)
        if (L % 2 == 1) LowestOdd = std::min(LowestOdd, L);
    // From the highest level down to the lowest odd one, reverse every run of
    // items at that level or above.
    for (int Level = Highest; Level >= LowestOdd && Level > 0; --Level) {
        std::size_t I = 0;
        while (I < Order.size()) {
            if (Levels[Order[I]] < Level) {
                ++I;
                continue;
            }
            std::size_t End = I;
            while (End < Order.size() && Levels[Order[End]] >= Level) ++End;
            std::reverse(Order.begin() + static_cast<std::ptrdiff_t>(I),
                         Order.begin() + static_cast<std::ptrdiff_t>(End));
            I = End;
        }
    }
    return Order;
}

CharacterRole RoleOf(char32_t Character) {
    if ((Character >= 0xFE00 && Character <= 0xFE0F) || (Character >= 0xE0100 && Character <= 0xE01EF))
        return CharacterRole::Ignorable;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), Character)) {
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR: return CharacterRole::Space;
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return CharacterRole::Mark;
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT: return CharacterRole::Ignorable;
    default: return CharacterRole::Ordinary;
    }
}

std::vector<std::uint32_t> ScriptRuns(std::u32string_view Text) {
    std::vector<std::uint32_t> Scripts(Text.size(), HB_SCRIPT_COMMON);
    hb_unicode_funcs_t* Funcs = hb_unicode_funcs_get_default();
    hb_script_t Last = HB_SCRIPT_COMMON;
    std::size_t FirstReal = Text.size();
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const hb_script_t Script = hb_unicode_script(Funcs, Text[I]);
        if (!IsNeutralScript(Script)) {
            Last = Script;
            if (FirstReal == Text.size()) FirstReal = I;
        }
        Scripts[I] = Last;
    }
    // Neutral characters at the start take the script that follows them.
    for (std::size_t I = 0; I < FirstReal && FirstReal < Text.size(); ++I) Scripts[I] = Scripts[FirstReal];
    return Scripts;
}

} // namespace vellora
