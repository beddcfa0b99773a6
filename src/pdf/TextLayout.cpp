// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/TextLayout.h"

#include <cmath>

#include "pdf/PdfCompositeFont.h"
#include "pdf/PdfFont.h"
#include "platform/fonts/TextShaping.h"

namespace vellora {

namespace {

// The font each character is drawn in; null for a character left out.
std::vector<TPDFCompositeFont*> ChooseFonts(TPDFFonts& Fonts, const std::string& Name, std::uint8_t Style,
                                            std::u32string_view Text, std::u32string& Missing) {
    std::vector<TPDFCompositeFont*> Chosen(Text.size(), nullptr);
    TPDFCompositeFont* Previous = nullptr;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char32_t C = Text[I];
        const CharacterRole Role = RoleOf(C);
        if (Role == CharacterRole::Ignorable) {
            Chosen[I] = Previous; // decided below when nothing came before
            continue;
        }
        if ((Role == CharacterRole::Space || Role == CharacterRole::Mark) && Previous &&
            Previous->Shaper().NominalGlyph(C) != 0) {
            Chosen[I] = Previous;
            continue;
        }
        Chosen[I] = Fonts.CompositeFontFor(Name, Style, C);
        if (Chosen[I]) {
            Previous = Chosen[I];
        } else if (Missing.find(C) == std::u32string::npos) {
            Missing += C;
        }
    }
    // Format controls at the start shape with what follows them; alone, they are
    // nothing to draw and nothing is missing.
    TPDFCompositeFont* Next = nullptr;
    for (std::size_t I = Text.size(); I-- > 0;) {
        if (RoleOf(Text[I]) == CharacterRole::Ignorable && !Chosen[I])
            Chosen[I] = Next;
        else if (Chosen[I])
            Next = Chosen[I];
    }
    return Chosen;
}

// Distinct lines a document keeps at most; beyond, the kept ones are let go and
// kept anew.
constexpr std::size_t MaxKeptLines = 100000;

struct LogicalRun {
    std::size_t Start = 0;
    std::size_t Length = 0;
    TPDFCompositeFont* Font = nullptr;
    std::uint8_t Level = 0;
};

} // namespace

TextLine LayOutLine(TPDFFonts& Fonts, const std::string& Name, std::uint8_t Style, std::u32string_view Given) {
    TextLine Line;
    std::u32string Text(Given);
    for (char32_t& C : Text)
        if (C < 32) C = U' ';
    const std::vector<TPDFCompositeFont*> Chosen = ChooseFonts(Fonts, Name, Style, Text, Line.Missing);
    const std::vector<std::uint8_t> Levels = BidiLevels(Text);
    const std::vector<std::uint32_t> Scripts = ScriptRuns(Text);

    // Runs of one font, level and script; a character left out ends a run.
    std::vector<LogicalRun> Runs;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (!Chosen[I]) continue;
        if (!Runs.empty()) {
            LogicalRun& Last = Runs.back();
            if (Last.Start + Last.Length == I && Last.Font == Chosen[I] && Last.Level == Levels[I] &&
                Scripts[Last.Start] == Scripts[I]) {
                ++Last.Length;
                continue;
            }
        }
        Runs.push_back({I, 1, Chosen[I], Levels[I]});
    }

    std::vector<std::uint8_t> RunLevels;
    for (const LogicalRun& Run : Runs) RunLevels.push_back(Run.Level);
    for (std::size_t Index : VisualOrder(RunLevels)) {
        const LogicalRun& Run = Runs[Index];
        const ShapingFace& Shaper = Run.Font->Shaper();
        const long double PerUnit = 1000.0L / Shaper.UnitsPerEm();
        GlyphRun Out;
        Out.Font = Run.Font;
        for (const ShapedGlyph& G : Shaper.Shape(Text, Run.Start, Run.Length, Run.Level % 2 == 1)) {
            PlacedGlyph P;
            P.Glyph = G.Glyph;
            P.Width = static_cast<int>(std::lround(G.NominalAdvance * PerUnit));
            P.Kerning = G.Advance * PerUnit - P.Width;
            // Shaping that moves nothing leaves nothing to correct: the rounding of
            // the advance lives in Width alone.
            if (G.Advance == G.NominalAdvance) P.Kerning = 0;
            P.XOffset = G.XOffset * PerUnit;
            P.YOffset = G.YOffset * PerUnit;
            if (G.Count > 0 && G.First + G.Count <= Text.size()) P.Characters = Text.substr(G.First, G.Count);
            Line.Width += P.Width + P.Kerning;
            Out.Glyphs.push_back(std::move(P));
        }
        if (!Out.Glyphs.empty()) Line.Runs.push_back(std::move(Out));
    }
    return Line;
}

std::shared_ptr<const TextLine> TPDFFonts::Line(const std::string& Name, std::uint8_t Style, std::u32string_view Text) {
    auto Key = std::make_tuple(Name, Style, std::u32string(Text));
    if (const auto Found = Lines_.find(Key); Found != Lines_.end()) return Found->second;
    if (Lines_.size() >= MaxKeptLines) Lines_.clear();
    auto Laid = std::make_shared<const TextLine>(LayOutLine(*this, Name, Style, Text));
    Lines_.emplace(std::move(Key), Laid);
    return Laid;
}

} // namespace vellora
