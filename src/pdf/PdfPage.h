#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfAction.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfSyntax.h"

namespace vellora {

class TPDFDocument;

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
    int Width() const;  // page units
    int Height() const;
    void SetWidth(int Value);
    void SetHeight(int Value);
    TPaperSize PageSize() const { return FPageSize; }
    void SetPageSize(TPaperSize Code);
    std::uint8_t Orientation() const { return FOrientation; } // 0 portrait, 1 landscape
    void SetOrientation(std::uint8_t Value);

    // --- Images ----------------------------------------------------------------
    // Places document image Index with its top-left corner at (X, Y), W x H page
    // units, turned by Angle degrees about its lower-left corner. Zero W or H draws
    // nothing; an index outside the document's images raises "Out of range".
    void DrawImage(int Index, long double X, long double Y, long double W, long double H, long double Angle = 0);
    // The same in PDF units, (X, Y) being the lower-left corner.
    void PlaceImage(int Index, long double X, long double Y, long double W, long double H, long double Angle);

    // --- Text (PDFPageText.cpp) --------------------------------------------------
    void SetFont(const std::string& Name, std::uint8_t Style, long double Size);
    void SetTextRenderMode(int Mode);
    void TextOut(long double X, long double Y, long double Angle, const std::string& Text);
    long double TextWidth(const std::string& Text);
    TPDFActionAnnotation* AddURLLink(const TRect& Rect, const std::string& URL);

    // --- Annotations -----------------------------------------------------------
    // The page owns its annotations; an annotation adds itself here.
    std::vector<std::unique_ptr<TPDFCustomAnnotation>>& Annotations() { return FAnnotations; }
    void ClearAnnotations();

    // --- Writing (called by the document) ----------------------------------------
    void PrepareResources();
    void Save();

    // --- State, read-only ------------------------------------------------------
    TPDFDocument& Document() const { return FDocument; }
    int ObjNum() const { return FObjNum; }
    int ResourcesObjNum() const { return FResourcesObjNum; }
    int ContentsObjNum() const { return FContentsObjNum; }
    int HeightPt() const { return FHeightPt; }
    int WidthPt() const { return FWidthPt; }
    long double Scale() const { return FScale; }
    bool Started() const { return FStarted; }
    bool InText() const { return FInText; }
    int Depth() const { return FDepth; }
    int FontLevel() const { return FFontLevel; }
    bool FontChanged() const { return FFontChanged; }
    // The content stream so far, every line ending with CR LF.
    const std::string& Content() const { return FContent; }
    const std::vector<TPDFImage*>& UsedImages() const { return FUsedImages; }
    const std::vector<TPDFFont*>& UsedFonts() const { return FUsedFonts; }
    bool UsesText() const { return FUsesText; }
    bool UsesImageB() const { return FUsesImageB; }
    bool UsesImageC() const { return FUsesImageC; }

private:
    // Text internals (PDFPageText.cpp).
    void SelectFont();
    void SetTextMatrix(long double X, long double Y, long double Angle);
    long double TextTopOffset();
    void ShowTextAt(long double X, long double Y, long double Angle, const std::string& Text);
    void ShowText(const std::string& Text);
    long double PDFTextWidth(const std::string& Text);

    void CheckNotStarted() const;
    void SaveResources();
    void SaveContents();
    void SavePageObject();

    TPDFDocument& FDocument;
    int FObjNum = 0;
    int FResourcesObjNum = 0;
    int FContentsObjNum = 0;
    int FHeightPt = 842;
    int FWidthPt = 595;
    TPaperSize FPageSize = 2;
    std::uint8_t FOrientation = 0;

    // Canvas state.
    std::string FContent;
    long double FScale = 1;
    bool FStarted = false;
    bool FInText = false;
    int FDepth = 0;

    // Text state.
    std::string FFontName = "Helvetica";
    std::uint8_t FFontStyle = 0;
    long double FFontSize = 8;
    bool FFontChanged = true;
    TPDFFont* FCurrentFont = nullptr;
    int FFontLevel = 0;
    int FRenderMode = 0;
    long double FTextX = 0;
    long double FTextY = 0;
    long double FTextAngle = 0;

    // Resources.
    std::vector<TPDFFont*> FUsedFonts;
    std::vector<TPDFImage*> FUsedImages;
    std::vector<std::unique_ptr<TPDFCustomAnnotation>> FAnnotations;
    bool FUsesText = false;
    bool FUsesImageB = false;
    bool FUsesImageC = false;
};

// The document's pages in order; owns them.
class TPDFPages {
public:
    explicit TPDFPages(TPDFDocument& Document) : FDocument(Document) {}
    // Creates a page for the document and appends it.
    TPDFPage* Add();
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TPDFPage* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    int IndexOf(const TPDFPage* Page) const;

private:
    TPDFDocument& FDocument;
    std::vector<std::unique_ptr<TPDFPage>> FItems;
};

} // namespace vellora
