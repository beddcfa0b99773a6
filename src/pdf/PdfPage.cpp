// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "pdf/DeflateStream.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfPageImporter.h"

namespace vellora {

namespace {

struct PaperSize {
    int Height;
    int Width;
};

// Portrait height x width in points for codes 1..19; code 0 is a custom size.
constexpr PaperSize PaperSizes[20] = {
    {0, 0},     {792, 612},  {842, 595}, {1190, 842}, {1008, 612}, {728, 516},  {649, 459},
    {792, 595}, {1031, 728}, {595, 419}, {936, 612},  {756, 522},  {1031, 728}, {708, 499},
    {459, 323}, {623, 312},  {540, 279}, {639, 279},  {684, 297},  {747, 324},
};

const char PageInProgress[] = "Page in progress";

std::string Operands(std::initializer_list<long double> Values, std::string_view Operator) {
    std::string Line;
    for (long double V : Values) {
        if (!Line.empty()) Line += ' ';
        Line += FormatReal(V);
    }
    Line += Operator;
    return Line;
}

} // namespace

TPDFPage::TPDFPage(TPDFDocument& Document)
    : Document_(Document), ObjNum_(Document.GetNextObjectNumber()),
      Scale_(static_cast<long double>(Document.Resolution()) / 72) {
    SaveState();
}

TPDFPage::~TPDFPage() = default;

// --- Canvas ---------------------------------------------------------------------

long double TPDFPage::ToPDFX(long double X) {
    Started_ = true;
    return X / Scale_;
}

long double TPDFPage::ToPDFY(long double Y) {
    Started_ = true;
    return HeightPt_ - Y / Scale_;
}

void TPDFPage::SetFillColor(long double R, long double G, long double B) {
    AppendContent(Operands({R, G, B}, " rg"));
}

void TPDFPage::SetStrokeColor(long double R, long double G, long double B) {
    AppendContent(Operands({R, G, B}, " RG"));
}

void TPDFPage::AppendContent(std::string_view Line) {
    Content_ += Line;
    Content_ += "\r\n";
}

void TPDFPage::BeginText() {
    if (!InText_) AppendContent("BT");
    TextX_ = 0;
    TextY_ = 0;
    InText_ = true;
}

void TPDFPage::EndText() {
    if (!InText_) return;
    AppendContent("ET");
    InText_ = false;
}

void TPDFPage::SaveState() {
    EndText();
    ++Depth_;
    AppendContent("q");
}

void TPDFPage::RestoreState() {
    if (Depth_ == 1) return;
    EndText();
    AppendContent("Q");
    --Depth_;
    // The "Q" took back a font selected inside the level it closed.
    if (FontLevel_ > Depth_) FontChanged_ = true;
}

void TPDFPage::ConcatMatrix(long double A, long double B, long double C, long double D, long double E, long double F) {
    EndText();
    AppendContent(Operands({A, B, C, D, E, F}, " cm"));
}

void TPDFPage::Translate(long double X, long double Y) {
    ConcatMatrix(1, 0, 0, 1, X, Y);
}

void TPDFPage::Rotate(long double Angle) {
    const long double A = Angle * (std::numbers::pi_v<long double> / 180);
    ConcatMatrix(std::cos(A), std::sin(A), -std::sin(A), std::cos(A), 0, 0);
}

// --- Size and orientation -------------------------------------------------------

void TPDFPage::CheckNotStarted() const {
    if (Started_) throw TPDFException(PageInProgress);
}

int TPDFPage::Width() const {
    return RoundToInt(WidthPt_ * Scale_);
}

int TPDFPage::Height() const {
    return RoundToInt(HeightPt_ * Scale_);
}

void TPDFPage::SetWidth(int Value) {
    CheckNotStarted();
    if (Value != WidthPt_) {
        WidthPt_ = RoundToInt(Value / Scale_);
        PageSize_ = 0;
    }
}

void TPDFPage::SetHeight(int Value) {
    CheckNotStarted();
    if (Value != HeightPt_) {
        HeightPt_ = RoundToInt(Value / Scale_);
        PageSize_ = 0;
    }
}

void TPDFPage::SetPageSize(TPaperSize Code) {
    CheckNotStarted();
    PageSize_ = Code;
    if (Code >= 1 && Code <= 19) {
        HeightPt_ = PaperSizes[Code].Height;
        WidthPt_ = PaperSizes[Code].Width;
    }
    SetOrientation(Orientation_);
}

void TPDFPage::SetOrientation(std::uint8_t Value) {
    CheckNotStarted();
    Orientation_ = Value;
    if ((Value == 0 && HeightPt_ < WidthPt_) || (Value == 1 && WidthPt_ < HeightPt_)) std::swap(HeightPt_, WidthPt_);
}

// --- Images ---------------------------------------------------------------------

void TPDFPage::DrawImage(int Index, long double X, long double Y, long double W, long double H, long double Angle) {
    if (W == 0 || H == 0) return;
    const long double PdfX = ToPDFX(X);
    const long double PdfY = ToPDFY(Y) - H / Scale_;
    PlaceImage(Index, PdfX, PdfY, W / Scale_, H / Scale_, Angle);
}

void TPDFPage::PlaceImage(int Index, long double X, long double Y, long double W, long double H, long double Angle) {
    TPDFImages& Images = Document_.Images();
    if (Index < 0 || Index > Images.Count() - 1) throw TPDFException("Out of range");
    TPDFImage* Image = Images.Items(Index);
    if (Image->BitsPerComponent == 1 || Image->Grayscale)
        UsesImageB_ = true;
    else
        UsesImageC_ = true;
    SaveState();
    Translate(X, Y);
    if (std::fabs(Angle) > 0.001L) Rotate(Angle);
    ConcatMatrix(W, 0, 0, H, 0, 0);
    AppendContent("/" + Image->Name + " Do");
    RestoreState();
    if (std::find(UsedImages_.begin(), UsedImages_.end(), Image) == UsedImages_.end()) UsedImages_.push_back(Image);
}

// --- Pages of other files ------------------------------------------------------

void TPDFPage::DrawForm(const TPDFForm& Form, long double X, long double Y, long double W, long double H) {
    if (W == 0 || H == 0) return;
    const long double PdfX = ToPDFX(X);
    const long double PdfY = ToPDFY(Y) - H / Scale_;
    const long double Sx = W / Scale_ / Form.ShownWidth();
    const long double Sy = H / Scale_ / Form.ShownHeight();
    const long double X0 = Form.BBox[0], Y0 = Form.BBox[1];
    const long double BW = Form.BBox[2] - X0, BH = Form.BBox[3] - Y0;
    // The form's area moved to the origin, turned clockwise as the page is shown,
    // scaled to the box and moved onto it.
    long double M[6];
    switch (Form.Rotate) {
    case 90: M[0] = 0, M[1] = -Sy, M[2] = Sx, M[3] = 0, M[4] = PdfX - Sx * Y0, M[5] = PdfY + Sy * (BW + X0); break;
    case 180:
        M[0] = -Sx, M[1] = 0, M[2] = 0, M[3] = -Sy, M[4] = PdfX + Sx * (BW + X0), M[5] = PdfY + Sy * (BH + Y0);
        break;
    case 270: M[0] = 0, M[1] = Sy, M[2] = -Sx, M[3] = 0, M[4] = PdfX + Sx * (BH + Y0), M[5] = PdfY - Sy * X0; break;
    default: M[0] = Sx, M[1] = 0, M[2] = 0, M[3] = Sy, M[4] = PdfX - Sx * X0, M[5] = PdfY - Sy * Y0; break;
    }
    SaveState();
    ConcatMatrix(M[0], M[1], M[2], M[3], M[4], M[5]);
    AppendContent("/" + Form.Name + " Do");
    RestoreState();
    // Each link where the form puts its rectangle, in page units (y down).
    for (const PdfSourceLink& Link : Form.Links) {
        long double Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool First = true;
        for (const auto& [U, V] : {std::pair{Link.Rect[0], Link.Rect[1]}, std::pair{Link.Rect[2], Link.Rect[3]},
                                   std::pair{Link.Rect[0], Link.Rect[3]}, std::pair{Link.Rect[2], Link.Rect[1]}}) {
            const long double PX = (M[0] * U + M[2] * V + M[4]) * Scale_;
            const long double PY = (HeightPt_ - (M[1] * U + M[3] * V + M[5])) * Scale_;
            Left = First ? PX : std::min(Left, PX);
            Right = First ? PX : std::max(Right, PX);
            Top = First ? PY : std::min(Top, PY);
            Bottom = First ? PY : std::max(Bottom, PY);
            First = false;
        }
        AddURLLink({RoundToInt(Left), RoundToInt(Top), RoundToInt(Right), RoundToInt(Bottom)}, Link.Uri);
    }
    const std::pair<std::string, int> Used{Form.Name, Form.ObjNum};
    if (std::find(UsedForms_.begin(), UsedForms_.end(), Used) == UsedForms_.end()) UsedForms_.push_back(Used);
}

// --- Annotations ----------------------------------------------------------------

void TPDFPage::ClearAnnotations() {
    Annotations_.clear();
}

// --- Writing --------------------------------------------------------------------

void TPDFPage::PrepareResources() {
    for (TPDFFont* Font : UsedFonts_)
        if (Font->ObjNum == -1 && Font->Referenced) Font->ObjNum = Document_.GetNextObjectNumber();
    for (TPDFImage* Image : UsedImages_) Image->Save(Document_);
    for (auto& Annotation : Annotations_)
        if (Annotation->ObjNum < 1) Annotation->ObjNum = Document_.GetNextObjectNumber();
}

void TPDFPage::Save() {
    // Close every level the callers left open; the outermost stays.
    for (int Level = Depth_; Level > 0; --Level) RestoreState();
    PrepareResources();
    ResourcesObjNum_ = Document_.GetNextObjectNumber();
    ContentsObjNum_ = Document_.GetNextObjectNumber();
    // Closes an open text object and adds the page's final "Q".
    Depth_ = 2;
    RestoreState();
    for (auto& Annotation : Annotations_) Annotation->Save();
    SaveResources();
    SaveContents();
    SavePageObject();
}

void TPDFPage::SaveResources() {
    TPDFDocument& Doc = Document_;
    Doc.StartObj(ResourcesObjNum_);
    // The one dictionary whose first entry is set off from "<<" by a blank.
    std::string ProcSet = " /ProcSet [/PDF ";
    if (UsesText_) ProcSet += "/Text ";
    if (UsesImageB_) ProcSet += "/ImageB ";
    if (UsesImageC_) ProcSet += "/ImageC ";
    ProcSet += "]";
    Doc.WriteText(ProcSet);
    if (!UsedFonts_.empty()) {
        Doc.WriteText("/Font <<");
        for (TPDFFont* Font : UsedFonts_)
            if (Font->Referenced) Doc.WriteText("/" + Font->ResName + " " + std::to_string(Font->ObjNum) + " 0 R");
        Doc.WriteText(">>");
    }
    if (!UsedImages_.empty() || !UsedForms_.empty()) {
        Doc.WriteText(" /XObject <<");
        for (TPDFImage* Image : UsedImages_)
            Doc.WriteText("/" + Image->Name + " " + std::to_string(Image->ObjNum) + " 0 R");
        for (const auto& [Name, ObjNum] : UsedForms_) Doc.WriteText("/" + Name + " " + std::to_string(ObjNum) + " 0 R");
        Doc.WriteText(">>");
    }
    Doc.CloseDict();
    Doc.CloseObj();
}

void TPDFPage::SaveContents() {
    TPDFDocument& Doc = Document_;
    Doc.StartObj(ContentsObjNum_);
    if (Doc.Compression() == ctFlate) {
        std::ostringstream Packed;
        {
            TCompressionStream Deflate(clDefault, Packed);
            Deflate.Write(Content_.data(), Content_.size());
            Deflate.Finish();
        }
        const std::string Data = Packed.str();
        Doc.WriteText("/Length " + std::to_string(Data.size()));
        Doc.WriteText("/Filter /FlateDecode");
        Doc.CloseDict();
        Doc.StartStream();
        Doc.WriteText(Data);
    } else {
        Doc.WriteText("/Length " + std::to_string(Content_.size()));
        Doc.CloseDict();
        Doc.StartStream();
        Doc.WriteText(Content_);
    }
    std::string().swap(Content_);
    Doc.CloseStream();
    Doc.CloseObj();
}

void TPDFPage::SavePageObject() {
    TPDFDocument& Doc = Document_;
    Doc.StartObj(ObjNum_);
    Doc.WriteText("/Type /Page");
    Doc.WriteText("/Parent " + std::to_string(Doc.PagesObjNum()) + " 0 R");
    Doc.WriteText("/Resources " + std::to_string(ResourcesObjNum_) + " 0 R");
    Doc.WriteText("/Contents [" + std::to_string(ContentsObjNum_) + " 0 R]");
    Doc.WriteText("/MediaBox [0 0 " + std::to_string(WidthPt_) + " " + std::to_string(HeightPt_) + "]");
    if (!Annotations_.empty()) {
        Doc.WriteText("/Annots [");
        for (auto& Annotation : Annotations_) Doc.WriteText(std::to_string(Annotation->ObjNum) + " 0 R");
        Doc.WriteText("]");
    }
    Doc.CloseDict();
    Doc.CloseObj();
}

// --- The page list --------------------------------------------------------------

TPDFPage* TPDFPages::Add() {
    Items_.push_back(std::make_unique<TPDFPage>(Document_));
    return Items_.back().get();
}

int TPDFPages::IndexOf(const TPDFPage* Page) const {
    const auto It = std::find_if(Items_.begin(), Items_.end(), [&](const auto& Item) { return Item.get() == Page; });
    return It == Items_.end() ? -1 : static_cast<int>(It - Items_.begin());
}

} // namespace vellora
