// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfAction.h"

#include <algorithm>

#include "pdf/PdfDocument.h"

namespace vellora {

namespace {

// Runs in the constructor's initializer list, where the Page reference must be bound, so a null
// owner is caught before it is dereferenced.
TPDFPage& OwnerOf(TPDFPage* Page) {
    if (!Page) throw TPDFException("Annotation must have TPDFPage as owner");
    return *Page;
}

} // namespace

std::string AsciiURI(std::string_view URL) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    Out.reserve(URL.size());
    for (const char C : URL) {
        // char may be signed; as unsigned, the two UTF-8 bytes C3 A9 of an accented e compare as
        // above 127 and become "%C3%A9".
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x80) {
            Out += C;
        } else {
            Out += '%';
            Out += Hex[Byte >> 4];
            Out += Hex[Byte & 0xF];
        }
    }
    return Out;
}

void TPDFAction::Prepare() {
    if (ObjNum <= 0 && Document) ObjNum = Document->GetNextObjectNumber();
}

void TPDFURLAction::SetURL(const std::string& Value) {
    // Checked before the assignment, so a refused value leaves the earlier address in place.
    if (Value.empty()) throw TPDFException("URL cannot be empty");
    URL_ = Value;
}

void TPDFURLAction::Save() {
    Document->StartObj(ObjNum);
    Document->WriteText("/S /URI /URI (" + EscapeString(AsciiURI(URL_)) + ")");
    Document->CloseDict();
    Document->CloseObj();
}

std::string DestinationArray(TPDFDocument& Document, const TPDFDestination& Place) {
    TPDFPages& Pages = Document.Pages();
    // The page is looked up only now, at writing time, and must already have its object number for
    // the reference to point at it.
    if (Place.PageIndex < 0 || Place.PageIndex >= Pages.Count()) throw TPDFException("Out of range");
    TPDFPage& Page = *Pages.Items(Place.PageIndex);
    const std::string Ref = std::to_string(Page.ObjNum()) + " 0 R";
    if (!Place.Top) return "[" + Ref + " /Fit]";
    return "[" + Ref + " /XYZ null " + FormatReal(Page.ToPDFY(*Place.Top)) + " null]";
}

void TPDFGoToAction::Save() {
    // Built before StartObj, so an out-of-range page raises before any of this object is written.
    const std::string Destination = DestinationArray(*Document, Place_);
    Document->StartObj(ObjNum);
    Document->WriteText("/S /GoTo /D " + Destination);
    Document->CloseDict();
    Document->CloseObj();
}

int TPDFActions::Add(std::unique_ptr<TPDFAction> Action) {
    Action->Document = &Document_;
    Items_.push_back(std::move(Action));
    return Count() - 1;
}

int TPDFActions::IndexOf(const TPDFAction* Action) const {
    const auto It = std::find_if(Items_.begin(), Items_.end(), [&](const auto& Item) { return Item.get() == Action; });
    return It == Items_.end() ? -1 : static_cast<int>(It - Items_.begin());
}

TPDFCustomAnnotation::TPDFCustomAnnotation(TPDFPage* Owner) : Page(OwnerOf(Owner)) {}

TPDFActionAnnotation* TPDFActionAnnotation::Create(TPDFPage* Page) {
    // The constructor refuses a null Page, so it has to run before the next line uses the pointer.
    std::unique_ptr<TPDFActionAnnotation> Annotation(new TPDFActionAnnotation(Page));
    Annotation->ObjNum = Page->Document().GetNextObjectNumber();
    Annotation->Border = "[0 0 1]";
    // 65535 is 0x00FFFF: red and green 255, blue 0, which Save divides by 255 into 1, 1 and 0.
    Annotation->Color = 65535;
    Annotation->Flags = 0;
    // Taken before the move empties Annotation; the page's list then owns the object.
    TPDFActionAnnotation* Added = Annotation.get();
    Page->Annotations().push_back(std::move(Annotation));
    return Added;
}

void TPDFActionAnnotation::SetBox(const TRect& Rect) {
    long double L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    NormalizeRect(L, T, R, B);
    // The box is stored in whole PDF units, so fractions left by the conversion are rounded away.
    Left = RoundToInt(Page.ToPDFX(L));
    Right = RoundToInt(Page.ToPDFX(R));
    Top = RoundToInt(Page.ToPDFY(T));
    Bottom = RoundToInt(Page.ToPDFY(B));
}

void TPDFActionAnnotation::SetAction(std::unique_ptr<TPDFAction> Value) {
    Action = Page.Document().AppendAction(std::move(Value));
}

void TPDFActionAnnotation::Save() {
    TPDFDocument& Doc = Page.Document();
    Doc.StartObj(ObjNum);
    Doc.WriteText("/Type /Annot");
    Doc.WriteText("/Subtype /Link");
    Doc.WriteText("/Border " + Border);
    // An archive file's annotations must print and may not hide (Invisible 1,
    // Hidden 2, NoView 32; Print is 4).
    const int Flags = Doc.Archiving() ? (GetFlags() | 4) & ~(1 | 2 | 32) : GetFlags();
    // With Flags 34 (Hidden and NoView) an archive file gets (34 | 4) & ~35 = 4, while other files
    // get 34 unchanged. GetFlags has already dropped the top bit.
    Doc.WriteText("/F " + std::to_string(Flags));
    Doc.WriteText("/C [" + FormatReal((Color & 0xFF) / 255.0L) + " " + FormatReal(((Color >> 8) & 0xFF) / 255.0L) +
                  " " + FormatReal(((Color >> 16) & 0xFF) / 255.0L) + " ]");
    Doc.WriteText("/Rect [" + std::to_string(Left) + " " + std::to_string(Bottom) + " " + std::to_string(Right) + " " +
                  std::to_string(Top) + "]");
    // The action's number has to be assigned by now: annotations are written with their page,
    // before the actions themselves, so this is a forward reference.
    Doc.WriteText("/A " + std::to_string(Action ? Action->ObjNum : 0) + " 0 R");
    Doc.CloseDict();
    Doc.CloseObj();
}

} // namespace vellora
