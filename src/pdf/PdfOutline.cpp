// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfOutline.h"

#include "pdf/PdfDocument.h"

namespace vellora {

namespace {

// Object numbers of one level's items, in order, and of their kids below each.
struct NumberedLevel {
    std::vector<int> Numbers;
    std::vector<NumberedLevel> Kids;
};

NumberedLevel Number(TPDFDocument& Document, const std::vector<TPDFOutlineItem>& Items) {
    NumberedLevel Level;
    for (const TPDFOutlineItem& Item : Items) {
        Level.Numbers.push_back(Document.GetNextObjectNumber());
        Level.Kids.push_back(Number(Document, Item.Kids));
    }
    return Level;
}

int Descendants(const std::vector<TPDFOutlineItem>& Items) {
    int Count = 0;
    for (const TPDFOutlineItem& Item : Items) Count += 1 + Descendants(Item.Kids);
    return Count;
}

std::string Ref(int ObjNum) {
    return std::to_string(ObjNum) + " 0 R";
}

void WriteLevel(TPDFDocument& Document, const std::vector<TPDFOutlineItem>& Items, const NumberedLevel& Level,
                int Parent) {
    for (std::size_t I = 0; I < Items.size(); ++I) {
        const TPDFOutlineItem& Item = Items[I];
        const NumberedLevel& Kids = Level.Kids[I];
        const std::string Destination = DestinationArray(Document, Item.Place);
        int ObjNum = Level.Numbers[I];
        Document.StartObj(ObjNum);
        Document.WriteText("/Title " + PdfTextString(Item.Title));
        Document.WriteText("/Parent " + Ref(Parent));
        if (I > 0) Document.WriteText("/Prev " + Ref(Level.Numbers[I - 1]));
        if (I + 1 < Items.size()) Document.WriteText("/Next " + Ref(Level.Numbers[I + 1]));
        if (!Item.Kids.empty()) {
            Document.WriteText("/First " + Ref(Kids.Numbers.front()));
            Document.WriteText("/Last " + Ref(Kids.Numbers.back()));
            Document.WriteText("/Count " + std::to_string(Descendants(Item.Kids)));
        }
        Document.WriteText("/Dest " + Destination);
        Document.CloseDict();
        Document.CloseObj();
        WriteLevel(Document, Item.Kids, Kids, ObjNum);
    }
}

} // namespace

void TPDFOutline::Clear() {
    Items_.clear();
    ObjNum_ = 0;
}

void TPDFOutline::Save(TPDFDocument& Document) {
    if (Items_.empty()) return;
    ObjNum_ = Document.GetNextObjectNumber();
    const NumberedLevel Top = Number(Document, Items_);
    Document.StartObj(ObjNum_);
    Document.WriteText("/Type /Outlines");
    Document.WriteText("/First " + Ref(Top.Numbers.front()));
    Document.WriteText("/Last " + Ref(Top.Numbers.back()));
    Document.WriteText("/Count " + std::to_string(Descendants(Items_)));
    Document.CloseDict();
    Document.CloseObj();
    WriteLevel(Document, Items_, Top, ObjNum_);
}

} // namespace vellora
