#include "pdf/PdfPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/DeflateStream.h"

namespace vellora {

namespace {

struct PaperSize {
    int Height;
    int Width;
};

// Portrait height x width in points for codes 1..19; code 0 is a custom size.
constexpr PaperSize PaperSizes[20] = {
    {0, 0},      {792, 612}, {842, 595}, {1190, 842}, {1008, 612}, {728, 516}, {649, 459},
    {792, 595},  {1031, 728}, {595, 419}, {936, 612}, {756, 522}, {1031, 728}, {708, 499},
    {459, 323},  {623, 312}, {540, 279}, {639, 279}, {684, 297},  {747, 324},
};

const char PageInProgress[] = "Page in progress";

std::string Operands(std::initializer_list<long double> Values, std::string_view Operator)
{
    std::string Line;
    for (long double V : Values) {
        if (!Line.empty())
            Line += ' ';
        Line += FormatReal(V);
    }
    Line += Operator;
    return Line;
}

} // namespace

TPDFPage::TPDFPage(TPDFDocument& Document)
    : FDocument(Document), FObjNum(Document.GetNextObjectNumber()),
      FScale(static_cast<long double>(Document.Resolution()) / 72)
{
    SaveState();
}

TPDFPage::~TPDFPage() = default;

// --- Canvas ---------------------------------------------------------------------

long double TPDFPage::ToPDFX(long double X)
{
    FStarted = true;
    return X / FScale;
}

long double TPDFPage::ToPDFY(long double Y)
{
    FStarted = true;
    return FHeightPt - Y / FScale;
}

void TPDFPage::SetFillColor(long double R, long double G, long double B)
{
    AppendContent(Operands({R, G, B}, " rg"));
}

void TPDFPage::SetStrokeColor(long double R, long double G, long double B)
{
    AppendContent(Operands({R, G, B}, " RG"));
}

void TPDFPage::AppendContent(std::string_view Line)
{
    FContent += Line;
    FContent += "\r\n";
}

void TPDFPage::BeginText()
{
    if (!FInText)
        AppendContent("BT");
    FTextX = 0;
    FTextY = 0;
    FInText = true;
}

void TPDFPage::EndText()
{
    if (!FInText)
        return;
    AppendContent("ET");
    FInText = false;
}

void TPDFPage::SaveState()
{
    EndText();
    ++FDepth;
    AppendContent("q");
}

void TPDFPage::RestoreState()
{
    if (FDepth == 1)
        return;
    EndText();
    AppendContent("Q");
    --FDepth;
    // The "Q" took back a font selected inside the level it closed.
    if (FFontLevel > FDepth)
        FFontChanged = true;
}

void TPDFPage::ConcatMatrix(long double A, long double B, long double C, long double D, long double E, long double F)
{
    EndText();
    AppendContent(Operands({A, B, C, D, E, F}, " cm"));
}

void TPDFPage::Translate(long double X, long double Y) { ConcatMatrix(1, 0, 0, 1, X, Y); }

void TPDFPage::Rotate(long double Angle)
{
    const long double A = Angle * (std::numbers::pi_v<long double> / 180);
    ConcatMatrix(std::cos(A), std::sin(A), -std::sin(A), std::cos(A), 0, 0);
}

// --- Size and orientation -------------------------------------------------------

void TPDFPage::CheckNotStarted() const
{
    if (FStarted)
        throw TPDFException(PageInProgress);
}

int TPDFPage::Width() const { return RoundToInt(FWidthPt * FScale); }

int TPDFPage::Height() const { return RoundToInt(FHeightPt * FScale); }

void TPDFPage::SetWidth(int Value)
{
    CheckNotStarted();
    if (Value != FWidthPt) {
        FWidthPt = RoundToInt(Value / FScale);
        FPageSize = 0;
    }
}

void TPDFPage::SetHeight(int Value)
{
    CheckNotStarted();
    if (Value != FHeightPt) {
        FHeightPt = RoundToInt(Value / FScale);
        FPageSize = 0;
    }
}

void TPDFPage::SetPageSize(TPaperSize Code)
{
    CheckNotStarted();
    FPageSize = Code;
    if (Code >= 1 && Code <= 19) {
        FHeightPt = PaperSizes[Code].Height;
        FWidthPt = PaperSizes[Code].Width;
    }
    SetOrientation(FOrientation);
}

void TPDFPage::SetOrientation(std::uint8_t Value)
{
    CheckNotStarted();
    FOrientation = Value;
    if ((Value == 0 && FHeightPt < FWidthPt) || (Value == 1 && FWidthPt < FHeightPt))
        std::swap(FHeightPt, FWidthPt);
}

// --- Images ---------------------------------------------------------------------

void TPDFPage::DrawImage(int Index, long double X, long double Y, long double W, long double H, long double Angle)
{
    if (W == 0 || H == 0)
        return;
    const long double PdfX = ToPDFX(X);
    const long double PdfY = ToPDFY(Y) - H / FScale;
    PlaceImage(Index, PdfX, PdfY, W / FScale, H / FScale, Angle);
}

void TPDFPage::PlaceImage(int Index, long double X, long double Y, long double W, long double H, long double Angle)
{
    TPDFImages& Images = FDocument.Images();
    if (Index < 0 || Index > Images.Count() - 1)
        throw TPDFException("Out of range");
    TPDFImage* Image = Images.Items(Index);
    if (Image->BitsPerComponent == 1 || Image->Grayscale)
        FUsesImageB = true;
    else
        FUsesImageC = true;
    SaveState();
    Translate(X, Y);
    if (std::fabs(Angle) > 0.001L)
        Rotate(Angle);
    ConcatMatrix(W, 0, 0, H, 0, 0);
    AppendContent("/" + Image->Name + " Do");
    RestoreState();
    if (std::find(FUsedImages.begin(), FUsedImages.end(), Image) == FUsedImages.end())
        FUsedImages.push_back(Image);
}

// --- Annotations ----------------------------------------------------------------

void TPDFPage::ClearAnnotations() { FAnnotations.clear(); }

// --- Writing --------------------------------------------------------------------

void TPDFPage::PrepareResources()
{
    for (TPDFFont* Font : FUsedFonts)
        if (Font->ObjNum == -1 && Font->Referenced)
            Font->ObjNum = FDocument.GetNextObjectNumber();
    for (TPDFImage* Image : FUsedImages)
        Image->Save(FDocument);
    for (auto& Annotation : FAnnotations)
        if (Annotation->ObjNum < 1)
            Annotation->ObjNum = FDocument.GetNextObjectNumber();
}

void TPDFPage::Save()
{
    // Close every level the callers left open; the outermost stays.
    for (int Level = FDepth; Level > 0; --Level)
        RestoreState();
    PrepareResources();
    FResourcesObjNum = FDocument.GetNextObjectNumber();
    FContentsObjNum = FDocument.GetNextObjectNumber();
    // Closes an open text object and adds the page's final "Q".
    FDepth = 2;
    RestoreState();
    for (auto& Annotation : FAnnotations)
        Annotation->Save();
    SaveResources();
    SaveContents();
    SavePageObject();
}

void TPDFPage::SaveResources()
{
    TPDFDocument& Doc = FDocument;
    Doc.StartObj(FResourcesObjNum);
    // The one dictionary whose first entry is set off from "<<" by a blank.
    std::string ProcSet = " /ProcSet [/PDF ";
    if (FUsesText)
        ProcSet += "/Text ";
    if (FUsesImageB)
        ProcSet += "/ImageB ";
    if (FUsesImageC)
        ProcSet += "/ImageC ";
    ProcSet += "]";
    Doc.WriteText(ProcSet);
    if (!FUsedFonts.empty()) {
        Doc.WriteText("/Font <<");
        for (TPDFFont* Font : FUsedFonts)
            if (Font->Referenced)
                Doc.WriteText("/" + Font->ResName + " " + std::to_string(Font->ObjNum) + " 0 R");
        Doc.WriteText(">>");
    }
    if (!FUsedImages.empty()) {
        Doc.WriteText(" /XObject <<");
        for (TPDFImage* Image : FUsedImages)
            Doc.WriteText("/" + Image->Name + " " + std::to_string(Image->ObjNum) + " 0 R");
        Doc.WriteText(">>");
    }
    Doc.CloseDict();
    Doc.CloseObj();
}

void TPDFPage::SaveContents()
{
    TPDFDocument& Doc = FDocument;
    Doc.StartObj(FContentsObjNum);
    if (Doc.Compression() == ctFlate) {
        std::ostringstream Packed;
        {
            TCompressionStream Deflate(clDefault, Packed);
            Deflate.Write(FContent.data(), FContent.size());
            Deflate.Finish();
        }
        const std::string Data = Packed.str();
        Doc.WriteText("/Length " + std::to_string(Data.size()));
        Doc.WriteText("/Filter /FlateDecode");
        Doc.CloseDict();
        Doc.StartStream();
        Doc.WriteText(Data);
    } else {
        Doc.WriteText("/Length " + std::to_string(FContent.size()));
        Doc.CloseDict();
        Doc.StartStream();
        Doc.WriteText(FContent);
    }
    std::string().swap(FContent);
    Doc.CloseStream();
    Doc.CloseObj();
}

void TPDFPage::SavePageObject()
{
    TPDFDocument& Doc = FDocument;
    Doc.StartObj(FObjNum);
    Doc.WriteText("/Type /Page");
    Doc.WriteText("/Parent " + std::to_string(Doc.PagesObjNum()) + " 0 R");
    Doc.WriteText("/Resources " + std::to_string(FResourcesObjNum) + " 0 R");
    Doc.WriteText("/Contents [" + std::to_string(FContentsObjNum) + " 0 R]");
    Doc.WriteText("/MediaBox [0 0 " + std::to_string(FWidthPt) + " " + std::to_string(FHeightPt) + "]");
    if (!FAnnotations.empty()) {
        Doc.WriteText("/Annots [");
        for (auto& Annotation : FAnnotations)
            Doc.WriteText(std::to_string(Annotation->ObjNum) + " 0 R");
        Doc.WriteText("]");
    }
    Doc.CloseDict();
    Doc.CloseObj();
}

// --- The page list --------------------------------------------------------------

TPDFPage* TPDFPages::Add()
{
    FItems.push_back(std::make_unique<TPDFPage>(FDocument));
    return FItems.back().get();
}

int TPDFPages::IndexOf(const TPDFPage* Page) const
{
    const auto It = std::find_if(FItems.begin(), FItems.end(), [&](const auto& Item) { return Item.get() == Page; });
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

} // namespace vellora
