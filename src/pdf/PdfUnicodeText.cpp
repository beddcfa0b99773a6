// SPDX-License-Identifier: GPL-3.0-or-later
// Text in any language on a page: UTF-8 text that Windows-1252 cannot hold is laid
// out in composite fonts and shown as glyph numbers; invisible text for search.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/PdfCompositeFont.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"
#include "pdf/TextLayout.h"
#include "pdf/Utf8Text.h"

namespace vellora {

namespace {

void AppendHex4(std::string& Out, std::uint16_t Value) {
    static const char Digits[] = "0123456789ABCDEF";
    for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Digits[(Value >> Shift) & 0xF];
}

bool IsBlank(std::u32string_view Text) {
    return std::all_of(Text.begin(), Text.end(), [](char32_t C) { return C <= U' '; });
}

// The operands of one show operator: glyph numbers as hexadecimal strings, and
// between them the numbers that move the pen (thousandths of an em, to the left).
class ShowArray {
public:
    void Number(long double Value) {
        const std::string Text = FormatReal(Value);
        if (Text == "0") return;
        CloseHex();
        Tokens_.push_back(Text);
        HasNumbers_ = true;
    }
    void Glyph(std::uint16_t Glyph) { AppendHex4(Hex_, Glyph); }
    bool Empty() const { return Tokens_.empty() && Hex_.empty(); }
    // "<...> Tj" when there is nothing but glyphs, "[...] TJ" otherwise.
    std::string Operator() {
        CloseHex();
        std::string Out;
        if (!HasNumbers_ && Tokens_.size() == 1) return Tokens_[0] + " Tj";
        Out = "[";
        for (std::size_t I = 0; I < Tokens_.size(); ++I) Out += (I ? " " : "") + Tokens_[I];
        return Out + "] TJ";
    }
    void Clear() {
        Tokens_.clear();
        Hex_.clear();
        HasNumbers_ = false;
    }

private:
    void CloseHex() {
        if (Hex_.empty()) return;
        Tokens_.push_back("<" + Hex_ + ">");
        Hex_.clear();
    }
    std::vector<std::string> Tokens_;
    std::string Hex_;
    bool HasNumbers_ = false;
};

} // namespace

std::u32string TPDFPage::NewlyMissing(const std::u32string& Missing) {
    std::u32string Out;
    for (char32_t C : Missing)
        if (Document_.Fonts().NoteMissing(C)) Out += C;
    return Out;
}

void TPDFPage::ShowGlyphRuns(const TextLine& Line) {
    UsesText_ = true;
    const TPDFFont* Selected = nullptr;
    for (const GlyphRun& Run : Line.Runs) {
        if (Run.Font != Selected) {
            BeginText();
            if (std::find(UsedFonts_.begin(), UsedFonts_.end(), Run.Font) == UsedFonts_.end())
                UsedFonts_.push_back(Run.Font);
            AppendContent("/" + Run.Font->ResName + " 1 Tf");
            Run.Font->Referenced = true;
            CurrentFont_ = Run.Font;
            FontLevel_ = Depth_;
            Selected = Run.Font;
        }
        // Each glyph is drawn XOffset right of the pen and the pen then moves by
        // Width + Kerning: the numbers before and after it in the array say so.
        ShowArray Array;
        long double Pending = 0;
        long double Rise = 0;
        for (const PlacedGlyph& G : Run.Glyphs) {
            Run.Font->MarkUsedGlyph(G.Glyph, G.Width, G.Characters);
            const long double GlyphRise = G.YOffset / 1000;
            if (FormatReal(GlyphRise) != FormatReal(Rise)) {
                // A raised or lowered glyph (a mark over or under its letter) needs
                // the text rise, which is set between show operators.
                if (!Array.Empty()) AppendContent(Array.Operator());
                Array.Clear();
                AppendContent(FormatReal(GlyphRise) + " Ts");
                Rise = GlyphRise;
            }
            Array.Number(Pending - G.XOffset);
            Array.Glyph(G.Glyph);
            Pending = G.XOffset - G.Kerning;
        }
        Array.Number(Pending);
        if (!Array.Empty()) AppendContent(Array.Operator());
        if (FormatReal(Rise) != "0") AppendContent("0 Ts");
    }
    // The font selected now is not the requested one: the next single-byte text
    // selects that again.
    FontChanged_ = true;
}

std::u32string TPDFPage::UnicodeTextOut(long double X, long double Y, long double Angle, const std::string& Text) {
    if (Text.empty()) return {};
    const std::u32string Characters = DecodeUtf8(Text);
    if (FitsWinAnsi(Characters)) {
        TextOut(X, Y, Angle, ToWinAnsi(Characters));
        return {};
    }
    const auto Laid = Document_.Fonts().Line(FontName_, FontStyle_, Characters);
    const TextLine& Line = *Laid;
    if (Line.Runs.empty()) return NewlyMissing(Line.Missing);
    // Placed as TextOut places single-byte text: (X, Y) is the top-left corner of
    // the requested font's ascent box.
    const long double Top = TextTopOffset();
    const long double Radians = Angle * std::numbers::pi_v<long double> / 180;
    SetTextMatrix(ToPDFX(X) + Top * std::sin(Radians), ToPDFY(Y) - Top * std::cos(Radians), Angle);
    ShowGlyphRuns(Line);
    if (Angle == 0 && Document_.AutoCreateURL()) {
        AddTextLinks(X, Y, Text, [this](const std::string& Part) {
            return Document_.Fonts().Line(FontName_, FontStyle_, DecodeUtf8(Part))->Width * FontSize_ / 1000 * Scale_;
        });
    }
    return NewlyMissing(Line.Missing);
}

long double TPDFPage::UnicodeTextWidth(const std::string& Text) {
    if (Text.empty()) return 0;
    const std::u32string Characters = DecodeUtf8(Text);
    if (FitsWinAnsi(Characters)) return TextWidth(ToWinAnsi(Characters));
    return Document_.Fonts().Line(FontName_, FontStyle_, Characters)->Width * FontSize_ / 1000 * Scale_;
}

std::u32string TPDFPage::AddInvisibleText(const std::string& Text, long double X, long double Y, long double Width,
                                          long double Height, long double GapAfter) {
    if (!(Width > 0) || !(Height > 0) || !std::isfinite(Width) || !std::isfinite(Height)) return {};
    const std::u32string Characters = DecodeUtf8(Text);
    if (IsBlank(Characters)) return {};
    auto Laid = Document_.Fonts().Line(FontName_, FontStyle_, Characters);
    // Characters no installed face has still belong in the text: a stand-in glyph
    // takes each one's place, and the run says what it stands for (/ActualText),
    // which extraction gives instead of the glyphs. Nothing shows either way.
    const bool StandIns = !Laid->Missing.empty();
    if (StandIns) {
        std::u32string Drawn = Characters;
        for (char32_t& C : Drawn)
            if (Laid->Missing.find(C) != std::u32string::npos) C = U'?';
        Laid = Document_.Fonts().Line(FontName_, FontStyle_, Drawn);
    }
    const TextLine& Line = *Laid;
    const std::u32string Missing = NewlyMissing(Line.Missing);
    if (Line.Runs.empty() || !(Line.Width > 0)) return Missing;

    // Readers box each glyph from the font's ascent to its descent: a size that
    // makes that span the box's height puts the words' boxes where the caller's are.
    const TPDFFont& First = *Line.Runs.front().Font;
    long double Ascent = First.OutlineMetrics.Ascent, Descent = First.OutlineMetrics.Descent;
    if (Ascent - Descent <= 0) {
        Ascent = 800;
        Descent = -200;
    }
    const long double Size = Height / Scale_ * 1000 / (Ascent - Descent);
    const bool SpaceAfter = GapAfter >= 0 && std::isfinite(GapAfter);
    if (SpaceAfter) {
        // Extractors reading in content order (pdftotext -raw) see a space only
        // where the next word starts more than 0.15 em after this one ends.
        const long double Wanted = InvisibleWordGap * Size * Scale_;
        if (GapAfter < Wanted) Width -= std::min(Wanted - GapAfter, Width / 4);
    }
    const long double Scaling = Width / Scale_ / (Line.Width * Size / 1000) * 100;
    const long double BaseX = ToPDFX(X), BaseY = ToPDFY(Y) - Ascent * Size / 1000;

    // Render mode and scaling belong to the graphics state: a level of its own
    // gives back the caller's.
    SaveState();
    if (StandIns) AppendContent("/Span <</ActualText " + PdfTextString(Text) + ">> BDC");
    BeginText();
    AppendContent("3 Tr");
    if (FormatReal(Scaling) != "100") AppendContent(FormatReal(Scaling) + " Tz");
    AppendContent(FormatReal(Size) + " 0 0 " + FormatReal(Size) + " " + FormatReal(BaseX) + " " + FormatReal(BaseY) +
                  " Tm");
    ShowGlyphRuns(Line);
    // A space glyph would widen a stand-in span over the next word; the room left
    // before that word keeps them apart.
    if (SpaceAfter && !StandIns) {
        // Laid out on its own, so the run keeps its width and a right-to-left word
        // keeps its place; the pen stands at the run's end.
        const auto Space = Document_.Fonts().Line(FontName_, FontStyle_, U" ");
        if (!Space->Runs.empty()) ShowGlyphRuns(*Space);
    }
    if (StandIns) {
        EndText();
        AppendContent("EMC");
    }
    RestoreState();
    return Missing;
}

} // namespace vellora
