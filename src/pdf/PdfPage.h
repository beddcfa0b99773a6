// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/PdfAction.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfSyntax.h"

namespace vellora {

// The room, in ems of the invisible text's size, left before the next word.
constexpr long double InvisibleWordGap = 0.2L;

class TPDFDocument;
struct TPDFForm;
struct TextLine;

// Paper size codes 0..19 (2 = A4, 3 = A3); 0 is a custom size set through
// SetWidth/SetHeight.
using TPaperSize = std::uint8_t;

// One page of a document: a drawing surface in page units (pixels at the
// document's Resolution, origin top-left, y down) that turns drawing calls into
// content-stream lines, and the writer of the page's resources, content stream and
// page object.
class TPDFPage {
public:
    // Takes the next object number, so pages are numbered in creation order.
    explicit TPDFPage(TPDFDocument& Document);
    ~TPDFPage();
    TPDFPage(const TPDFPage&) = delete;
    TPDFPage& operator=(const TPDFPage&) = delete;

    // --- Canvas -----------------------------------------------------------------
    // Page units to PDF points (origin bottom-left). Both mark the page as started,
    // after which its size can no longer change.
    long double ToPDFX(long double X);
    long double ToPDFY(long double Y);
    // Components 0..1, written as given; a colour never closes a text object.
    void SetFillColor(long double R, long double G, long double B);
    void SetStrokeColor(long double R, long double G, long double B);

    // Low-level content operations, used by the page's own drawing code and by the
    // text output. Each adds whole lines to the content stream.
    void AppendContent(std::string_view Line);
    void BeginText();
    void EndText();
    void SaveState();
    // Never closes the page's own outermost level.
    void RestoreState();
    void ConcatMatrix(long double A, long double B, long double C, long double D, long double E, long double F);
    void Translate(long double X, long double Y);
    // Degrees, counter-clockwise on the page.
    void Rotate(long double Angle);

    // --- Size and orientation (raise "Page in progress" once drawing started) ----
    int Width() const; // page units
    int Height() const;
    void SetWidth(int Value);
    void SetHeight(int Value);
    TPaperSize PageSize() const { return PageSize_; }
    void SetPageSize(TPaperSize Code);
    std::uint8_t Orientation() const { return Orientation_; } // 0 portrait, 1 landscape
    void SetOrientation(std::uint8_t Value);

    // --- Images ----------------------------------------------------------------
    // Places document image Index with its top-left corner at (X, Y), W x H page
    // units, turned by Angle degrees about its lower-left corner. Zero W or H draws
    // nothing; an index outside the document's images raises "Out of range".
    void DrawImage(int Index, long double X, long double Y, long double W, long double H, long double Angle = 0);
    // The same in PDF units, (X, Y) being the lower-left corner.
    void PlaceImage(int Index, long double X, long double Y, long double W, long double H, long double Angle);

    // --- Pages of other files ----------------------------------------------------
    // Draws Form (a page copied by TPDFPageImporter) so that the area it shows, turned
    // as it is shown, fills the box with its top-left corner at (X, Y), W x H page
    // units. Zero W or H draws nothing.
    void DrawForm(const TPDFForm& Form, long double X, long double Y, long double W, long double H);

    // --- Text (PdfPageText.cpp) --------------------------------------------------
    void SetFont(const std::string& Name, std::uint8_t Style, long double Size);
    void SetTextRenderMode(int Mode);
    void TextOut(long double X, long double Y, long double Angle, const std::string& Text);
    long double TextWidth(const std::string& Text);
    TPDFActionAnnotation* AddURLLink(const TRect& Rect, const std::string& URL);
    // A link without a border over Rect (page units) that goes to Place.
    TPDFActionAnnotation* AddGoToLink(const TRect& Rect, const TPDFDestination& Place);

    // --- Text in any language (PdfUnicodeText.cpp) -------------------------------
    // Text here is UTF-8. The characters returned are those no installed face has,
    // which are left out, each returned only the first time this document meets it,
    // so that a caller reports them once.

    // TextOut for UTF-8 text. Text that Windows-1252 holds whole goes through TextOut
    // as those bytes, exactly as single-byte text. Other text is laid out as one line
    // (bidirectional order, shaping) and drawn through composite fonts: each
    // character in the requested face when it is installed as TrueType and has it,
    // else in the installed face ranked first for the family that has it, the pen
    // advancing by the glyphs of the face used. Placement, angle and automatic links
    // are those of TextOut, with the requested font's ascent.
    std::u32string UnicodeTextOut(long double X, long double Y, long double Angle, const std::string& Text);
    // Width in page units of UTF-8 text as UnicodeTextOut draws it.
    long double UnicodeTextWidth(const std::string& Text);
    // Writes UTF-8 text invisibly (render mode 3) over the box with its top-left
    // corner at (X, Y), Width x Height page units, through the current transform,
    // for text extraction and search: the font size makes the face's ascent to
    // descent span Height, and horizontal scaling makes the run span Width. Always
    // through composite fonts in the requested font (SetFont), whatever the text.
    // Leaves the text state as it found it. Nothing for blank text or an empty box.
    // Characters no installed face has are not left out here: stand-in glyphs take
    // their places, inside a marked span whose /ActualText holds the real text.
    // A GapAfter of 0 or more says a space and then the next word follow, that many
    // page units after the box: a space is written after the run, and the run ends
    // early enough (by at most a quarter of Width) to leave extractors that go by
    // distance alone the gap they take for a space between words (InvisibleWordGap).
    std::u32string AddInvisibleText(const std::string& Text, long double X, long double Y, long double Width,
                                    long double Height, long double GapAfter = -1);

    // --- Annotations -----------------------------------------------------------
    // The page owns its annotations; an annotation adds itself here.
    std::vector<std::unique_ptr<TPDFCustomAnnotation>>& Annotations() { return Annotations_; }
    void ClearAnnotations();

    // --- Writing (called by the document) ----------------------------------------
    void PrepareResources();
    void Save();

    // --- State, read-only ------------------------------------------------------
    TPDFDocument& Document() const { return Document_; }
    int ObjNum() const { return ObjNum_; }
    int ResourcesObjNum() const { return ResourcesObjNum_; }
    int ContentsObjNum() const { return ContentsObjNum_; }
    int HeightPt() const { return HeightPt_; }
    int WidthPt() const { return WidthPt_; }
    long double Scale() const { return Scale_; }
    bool Started() const { return Started_; }
    bool InText() const { return InText_; }
    int Depth() const { return Depth_; }
    int FontLevel() const { return FontLevel_; }
    bool FontChanged() const { return FontChanged_; }
    // The content stream so far, every line ending with CR LF.
    const std::string& Content() const { return Content_; }
    const std::vector<TPDFImage*>& UsedImages() const { return UsedImages_; }
    const std::vector<TPDFFont*>& UsedFonts() const { return UsedFonts_; }
    bool UsesText() const { return UsesText_; }
    bool UsesImageB() const { return UsesImageB_; }
    bool UsesImageC() const { return UsesImageC_; }

private:
    // Text internals (PdfPageText.cpp).
    void SelectFont();
    void SetTextMatrix(long double X, long double Y, long double Angle);
    long double TextTopOffset();
    void ShowTextAt(long double X, long double Y, long double Angle, const std::string& Text);
    void ShowText(const std::string& Text);
    long double PDFTextWidth(const std::string& Text);
    // Links for the web addresses in Text drawn at (X, Y), WidthOf measuring parts of it.
    void AddTextLinks(long double X, long double Y, const std::string& Text,
                      const std::function<long double(const std::string&)>& WidthOf);
    // Composite text internals (PdfUnicodeText.cpp).
    void ShowGlyphRuns(const TextLine& Line);
    std::u32string NewlyMissing(const std::u32string& Missing);

    void CheckNotStarted() const;
    void SaveResources();
    void SaveContents();
    void SavePageObject();

    TPDFDocument& Document_;
    int ObjNum_ = 0;
    int ResourcesObjNum_ = 0;
    int ContentsObjNum_ = 0;
    int HeightPt_ = 842;
    int WidthPt_ = 595;
    TPaperSize PageSize_ = 2;
    std::uint8_t Orientation_ = 0;

    // Canvas state.
    std::string Content_;
    long double Scale_ = 1;
    bool Started_ = false;
    bool InText_ = false;
    int Depth_ = 0;

    // Text state.
    std::string FontName_ = "Helvetica";
    std::uint8_t FontStyle_ = 0;
    long double FontSize_ = 8;
    bool FontChanged_ = true;
    TPDFFont* CurrentFont_ = nullptr;
    int FontLevel_ = 0;
    int RenderMode_ = 0;
    long double TextX_ = 0;
    long double TextY_ = 0;
    long double TextAngle_ = 0;

    // Resources.
    std::vector<TPDFFont*> UsedFonts_;
    std::vector<TPDFImage*> UsedImages_;
    // Forms drawn on the page: resource name and object number, in order of first use.
    std::vector<std::pair<std::string, int>> UsedForms_;
    std::vector<std::unique_ptr<TPDFCustomAnnotation>> Annotations_;
    bool UsesText_ = false;
    bool UsesImageB_ = false;
    bool UsesImageC_ = false;
};

// The document's pages in order; owns them.
class TPDFPages {
public:
    explicit TPDFPages(TPDFDocument& Document) : Document_(Document) {}
    // Creates a page for the document and appends it.
    TPDFPage* Add();
    void Clear() { Items_.clear(); }
    int Count() const { return static_cast<int>(Items_.size()); }
    TPDFPage* Items(int Index) const { return Items_.at(static_cast<std::size_t>(Index)).get(); }
    int IndexOf(const TPDFPage* Page) const;

private:
    TPDFDocument& Document_;
    std::vector<std::unique_ptr<TPDFPage>> Items_;
};

} // namespace vellora
