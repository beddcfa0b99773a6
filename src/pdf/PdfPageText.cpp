// Text output of a page: the text state, lazy font selection, placement with a
// text matrix per call, widths, and links made from web addresses in the text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/PdfDocument.h"
#include "pdf/PdfPage.h"

namespace vellora {

namespace {

std::string LowerAsciiLetters(std::string S)
{
    for (char& C : S)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return S;
}

} // namespace

void TPDFPage::SetFont(const std::string& Name, std::uint8_t Style, long double Size)
{
    if (Name == FFontName && Style == FFontStyle && Size == FFontSize)
        return;
    FFontName = Name;
    FFontStyle = Style;
    FFontSize = Size;
    FFontChanged = true;
}

void TPDFPage::SetTextRenderMode(int Mode)
{
    BeginText();
    AppendContent(std::to_string(Mode) + " Tr");
    FRenderMode = Mode;
}

void TPDFPage::SelectFont()
{
    if (!FFontChanged)
        return;
    BeginText();
    FUsesText = true;
    FCurrentFont = FDocument.Fonts().GetFont(FFontName, FFontStyle);
    if (std::find(FUsedFonts.begin(), FUsedFonts.end(), FCurrentFont) == FUsedFonts.end())
        FUsedFonts.push_back(FCurrentFont);
    AppendContent("/" + FCurrentFont->ResName + " 1 Tf");
    FCurrentFont->Referenced = true;
    FFontChanged = false;
    FFontLevel = FDepth;
}

void TPDFPage::SetTextMatrix(long double X, long double Y, long double Angle)
{
    BeginText();
    const long double Radians = Angle * std::numbers::pi_v<long double> / 180;
    const long double A = std::cos(Radians) * FFontSize;
    const long double B = std::sin(Radians) * FFontSize;
    AppendContent(FormatReal(A) + " " + FormatReal(B) + " " + FormatReal(-B) + " " + FormatReal(A) + " " +
                  FormatReal(X) + " " + FormatReal(Y) + " Tm");
    FTextX = X;
    FTextY = Y;
    FTextAngle = Angle;
}

long double TPDFPage::TextTopOffset()
{
    const TPDFFont* Font = FFontChanged ? FDocument.Fonts().GetFont(FFontName, FFontStyle) : FCurrentFont;
    return Font->GetAscent() * FFontSize / 1000;
}

void TPDFPage::ShowTextAt(long double X, long double Y, long double Angle, const std::string& Text)
{
    SetTextMatrix(X, Y, Angle);
    ShowText(Text);
}

void TPDFPage::ShowText(const std::string& Text)
{
    FUsesText = true;
    std::string Shown = Text;
    for (char& C : Shown)
        if (static_cast<unsigned char>(C) < 32)
            C = ' ';
    SelectFont();
    // A TrueType subset maps no glyph to the no-break space.
    if (!FCurrentFont->IsStandard)
        for (char& C : Shown)
            if (static_cast<unsigned char>(C) == 160)
                C = ' ';
    FCurrentFont->MarkUsedChars(Shown);
    // Appended piece by piece: "(" + a temporary draws a false -Wrestrict from gcc 12 at -O3.
    std::string Operator = "(";
    Operator += EscapeString(Shown);
    Operator += ") Tj";
    AppendContent(Operator);
}

long double TPDFPage::PDFTextWidth(const std::string& Text)
{
    if (Text.empty())
        return 0;
    const TPDFFont* Font = FFontChanged ? FDocument.Fonts().GetFont(FFontName, FFontStyle) : FCurrentFont;
    long double Sum = 0;
    for (unsigned char C : Text)
        Sum += Font->CharWidth(C);
    return Sum * FFontSize / 1000;
}

long double TPDFPage::TextWidth(const std::string& Text) { return PDFTextWidth(Text) * FScale; }

void TPDFPage::TextOut(long double X, long double Y, long double Angle, const std::string& Text)
{
    if (Text.empty())
        return;
    // (X, Y) is the top-left corner of the ascent box; the baseline origin lies
    // the ascent below it, turned with the text.
    const long double Top = TextTopOffset();
    const long double Radians = Angle * std::numbers::pi_v<long double> / 180;
    ShowTextAt(ToPDFX(X) + Top * std::sin(Radians), ToPDFY(Y) - Top * std::cos(Radians), Angle, Text);
    if (Angle != 0 || !FDocument.AutoCreateURL())
        return;

    const std::string Lowered = LowerAsciiLetters(Text);
    static const std::string Prefixes[] = {"http://", "ftp://", "mailto:"};
    for (const std::string& Prefix : Prefixes) {
        std::size_t P = Lowered.find(Prefix);
        while (P != std::string::npos) {
            if (P > 0 && Lowered[P - 1] != ' ') {
                P = Lowered.find(Prefix, P + Prefix.size());
                continue;
            }
            const std::size_t End = Text.find(' ', P);
            const std::string Link = Text.substr(P, End == std::string::npos ? std::string::npos : End - P);
            const long double Before = TextWidth(Text.substr(0, P));
            TRect Rect;
            Rect.Left = TruncToInt(X + Before);
            Rect.Top = TruncToInt(Y);
            Rect.Right = TruncToInt(X + Before + TextWidth(Link));
            Rect.Bottom = TruncToInt(Y + TextTopOffset() * FScale);
            AddURLLink(Rect, Link);
            if (End == std::string::npos)
                break;
            P = Lowered.find(Prefix, End);
        }
    }
}

TPDFActionAnnotation* TPDFPage::AddURLLink(const TRect& Rect, const std::string& URL)
{
    // Both checks come before anything is added, so a refused link leaves
    // neither an annotation nor an action behind.
    if (!FDocument.Printing())
        throw TPDFException("Generation PDF file not activated");
    auto Action = std::make_unique<TPDFURLAction>();
    Action->SetURL(URL);
    TPDFActionAnnotation* Annotation = TPDFActionAnnotation::Create(this);
    Annotation->SetBox(Rect);
    Annotation->SetAction(std::move(Action));
    Annotation->Border = "[]";
    return Annotation;
}

} // namespace vellora
