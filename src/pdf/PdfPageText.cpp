// SPDX-License-Identifier: GPL-3.0-or-later
// Text output of a page: the text state, lazy font selection, placement with a
// text matrix per call, widths, and links made from web addresses in the text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"

namespace vellora {

namespace {

// Changes only A to Z and keeps the length, so an offset found in the lowered copy is valid in the
// original text. AddTextLinks depends on this when it searches one and cuts from the other.
std::string LowerAsciiLetters(std::string S) {
    for (char& C : S)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return S;
}

} // namespace

// Only records the request. SelectFont writes the operator when text is next shown, so several
// changes in a row cost one font switch.
void TPDFPage::SetFont(const std::string& Name, std::uint8_t Style, long double Size) {
    if (Name == FontName_ && Style == FontStyle_ && Size == FontSize_) return;
    FontName_ = Name;
    FontStyle_ = Style;
    FontSize_ = Size;
    FontChanged_ = true;
}

// Unlike SetFont this writes to the content stream at once, even when the mode stays the same.
void TPDFPage::SetTextRenderMode(int Mode) {
    BeginText();
    AppendContent(std::to_string(Mode) + " Tr");
    RenderMode_ = Mode;
}

// Must run before CurrentFont_ is used for showing text, as the pointer stays null until the first
// selection.
void TPDFPage::SelectFont() {
    if (!FontChanged_) return;
    BeginText();
    UsesText_ = true;
    CurrentFont_ = Document_.Fonts().GetFont(FontName_, FontStyle_);
    if (std::find(UsedFonts_.begin(), UsedFonts_.end(), CurrentFont_) == UsedFonts_.end())
        UsedFonts_.push_back(CurrentFont_);
    // The font is selected at size 1 because SetTextMatrix carries the real size in the matrix.
    AppendContent("/" + CurrentFont_->ResName + " 1 Tf");
    CurrentFont_->Referenced = true;
    FontChanged_ = false;
    // The font belongs to the graphics state that a restore brings back, so the nesting depth at
    // which it was set is kept with it.
    FontLevel_ = Depth_;
}

// X and Y are the baseline origin in PDF points. The matrix is the rotation multiplied by the font
// size: size 12 at 90 degrees gives 0 12 -12 0 X Y Tm.
void TPDFPage::SetTextMatrix(long double X, long double Y, long double Angle) {
    BeginText();
    const long double Radians = Angle * std::numbers::pi_v<long double> / 180;
    const long double A = std::cos(Radians) * FontSize_;
    const long double B = std::sin(Radians) * FontSize_;
    AppendContent(FormatReal(A) + " " + FormatReal(B) + " " + FormatReal(-B) + " " + FormatReal(A) + " " +
                  FormatReal(X) + " " + FormatReal(Y) + " Tm");
    TextX_ = X;
    TextY_ = Y;
    TextAngle_ = Angle;
}

// Distance in points from the top of the ascent box to the baseline. While a font change is
// pending, CurrentFont_ is still the former font or null, so the requested one is looked up
// without selecting it.
long double TPDFPage::TextTopOffset() {
    const TPDFFont* Font = FontChanged_ ? Document_.Fonts().GetFont(FontName_, FontStyle_) : CurrentFont_;
    return Font->GetAscent() * FontSize_ / 1000;
}

void TPDFPage::ShowTextAt(long double X, long double Y, long double Angle, const std::string& Text) {
    SetTextMatrix(X, Y, Angle);
    ShowText(Text);
}

// Shows Text at the current text matrix, so a matrix must have been set first. Control bytes
// become spaces one for one.
void TPDFPage::ShowText(const std::string& Text) {
    UsesText_ = true;
    std::string Shown = Text;
    for (char& C : Shown)
        if (static_cast<unsigned char>(C) < 32) C = ' ';
    SelectFont();
    // A TrueType subset maps no glyph to the no-break space.
    if (!CurrentFont_->IsStandard)
        for (char& C : Shown)
            if (static_cast<unsigned char>(C) == 160) C = ' ';
    // Marks the bytes after the replacements and before escaping, so the font learns of the
    // characters really drawn and not of added backslashes.
    CurrentFont_->MarkUsedChars(Shown);
    // Appended piece by piece: "(" + a temporary draws a false -Wrestrict from gcc 12 at -O3.
    std::string Operator = "(";
    Operator += EscapeString(Shown);
    Operator += ") Tj";
    AppendContent(Operator);
}

// Width in points, from character widths in thousandths of the font size: widths adding up to 2500
// at size 8 give 20. Like TextTopOffset it measures with a pending font without writing anything.
long double TPDFPage::PDFTextWidth(const std::string& Text) {
    if (Text.empty()) return 0;
    const TPDFFont* Font = FontChanged_ ? Document_.Fonts().GetFont(FontName_, FontStyle_) : CurrentFont_;
    long double Sum = 0;
    for (unsigned char C : Text) Sum += Font->CharWidth(C);
    return Sum * FontSize_ / 1000;
}

// Scale_ turns points into page units, the unit callers of TextOut work in.
long double TPDFPage::TextWidth(const std::string& Text) {
    return PDFTextWidth(Text) * Scale_;
}

void TPDFPage::TextOut(long double X, long double Y, long double Angle, const std::string& Text) {
    // Leaving before ToPDFX and ToPDFY keeps an empty text from marking the page as started.
    if (Text.empty()) return;
    // (X, Y) is the top-left corner of the ascent box; the baseline origin lies
    // the ascent below it, turned with the text.
    const long double Top = TextTopOffset();
    const long double Radians = Angle * std::numbers::pi_v<long double> / 180;
    // With an ascent of 10 points, angle 0 moves the origin 10 down, and angle 90 moves it 10 to
    // the right.
    ShowTextAt(ToPDFX(X) + Top * std::sin(Radians), ToPDFY(Y) - Top * std::cos(Radians), Angle, Text);
    // Link rectangles are upright boxes measured along a horizontal line, so turned text gets
    // none.
    if (Angle != 0 || !Document_.AutoCreateURL()) return;
    AddTextLinks(X, Y, Text, [this](const std::string& Part) { return TextWidth(Part); });
}

// X and Y are the top-left corner in page units, and WidthOf must return page units too. Each
// prefix is searched through the whole text in turn, so links are added grouped by prefix, not in
// reading order.
void TPDFPage::AddTextLinks(long double X, long double Y, const std::string& Text,
                            const std::function<long double(const std::string&)>& WidthOf) {
    const std::string Lowered = LowerAsciiLetters(Text);
    static const std::string Prefixes[] = {"http://", "ftp://", "mailto:"};
    for (const std::string& Prefix : Prefixes) {
        std::size_t P = Lowered.find(Prefix);
        while (P != std::string::npos) {
            // An address counts only at the start of the text or after a space; a prefix inside
            // another word is stepped over.
            if (P > 0 && Lowered[P - 1] != ' ') {
                P = Lowered.find(Prefix, P + Prefix.size());
                continue;
            }
            const std::size_t End = Text.find(' ', P);
            const std::string Link = Text.substr(P, End == std::string::npos ? std::string::npos : End - P);
            const long double Before = WidthOf(Text.substr(0, P));
            TRect Rect;
            Rect.Left = TruncToInt(X + Before);
            Rect.Top = TruncToInt(Y);
            Rect.Right = TruncToInt(X + Before + WidthOf(Link));
            // The box reaches from the top of the ascent down to the baseline.
            Rect.Bottom = TruncToInt(Y + TextTopOffset() * Scale_);
            AddURLLink(Rect, Link);
            if (End == std::string::npos) break;
            P = Lowered.find(Prefix, End);
        }
    }
}

// Rect is in page units. The page owns the annotation, so the returned pointer is for further
// settings and must not be deleted.
TPDFActionAnnotation* TPDFPage::AddURLLink(const TRect& Rect, const std::string& URL) {
    // Both checks come before anything is added, so a refused link leaves
    // neither an annotation nor an action behind.
    if (!Document_.Printing()) throw TPDFException("Generation PDF file not activated");
    auto Action = std::make_unique<TPDFURLAction>();
    Action->SetURL(URL);
    TPDFActionAnnotation* Annotation = TPDFActionAnnotation::Create(this);
    Annotation->SetBox(Rect);
    Annotation->SetAction(std::move(Action));
    Annotation->Border = "[]";
    return Annotation;
}

TPDFActionAnnotation* TPDFPage::AddGoToLink(const TRect& Rect, const TPDFDestination& Place) {
    // Checked first, so a refused call leaves no annotation on the page.
    if (!Document_.Printing()) throw TPDFException("Generation PDF file not activated");
    TPDFActionAnnotation* Annotation = TPDFActionAnnotation::Create(this);
    Annotation->SetBox(Rect);
    Annotation->SetAction(std::make_unique<TPDFGoToAction>(Place));
    Annotation->Border = "[]";
    return Annotation;
}

} // namespace vellora
