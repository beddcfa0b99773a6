// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfPageImporter.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "pdf/DeflateStream.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfSyntax.h"
#include "pdf/PdfValueSyntax.h"

namespace vellora {
namespace {

// Objects of the source's own page tree are never drawn; a resource pointing at
// one (an annotation's page, say) gets null instead of dragging in every page.
// The most a page's drawing may unpack to when its parts are joined: far beyond what
// a page of a document holds, far below what would exhaust memory.
constexpr std::size_t MaxPageDrawing = std::size_t{256} << 20;

bool IsDocumentStructure(const PdfValue& Value) {
    const PdfValue* Type = Value.Find("Type");
    return Type && (Type->IsName("Page") || Type->IsName("Pages") || Type->IsName("Catalog"));
}

// PDF/A-1 forbids transparency: soft masks, transparency groups, blending other
// than normal and constant alpha below 1. The office's export may use any of them;
// such a page cannot go into a PDF/A-1 file, so the file is refused rather than
// called conformant. Depth is bounded, as the values come from another program.
bool UsesTransparency(const PdfValue& Value, int Depth = 0) {
    if (Depth > 32) return false;
    if (Value.Type == PdfValue::Kind::Array) {
        for (const PdfValue& Item : Value.Items)
            if (UsesTransparency(Item, Depth + 1)) return true;
        return false;
    }
    if (Value.Type != PdfValue::Kind::Dictionary) return false;
    for (const auto& [Key, Entry] : Value.Entries) {
        if (Key == "SMask" && !Entry.IsName("None")) return true;
        if (Key == "S" && Entry.IsName("Transparency")) return true;
        if (Key == "BM" && !Entry.IsName("Normal") && !Entry.IsName("Compatible")) return true;
        if ((Key == "CA" || Key == "ca") &&
            (Entry.Type == PdfValue::Kind::Real || Entry.Type == PdfValue::Kind::Integer)) {
            const double Alpha = Entry.Type == PdfValue::Kind::Integer ? static_cast<double>(Entry.Integer)
                                                                       : std::strtod(Entry.Text.c_str(), nullptr);
            if (Alpha < 1.0) return true;
        }
        if (UsesTransparency(Entry, Depth + 1)) return true;
    }
    return false;
}

std::string Deflated(const std::string& Data) {
    std::ostringstream Packed;
    TCompressionStream Deflate(clDefault, Packed);
    Deflate.Write(Data.data(), Data.size());
    Deflate.Finish();
    return Packed.str();
}

} // namespace

TPDFPageImporter::TPDFPageImporter(TPDFDocument& Document, IPdfObjectSource& Source)
    : Document_(Document), Source_(Source) {}

int TPDFPageImporter::Renumber(PdfObjectId Id) {
    const auto [It, Added] = Numbers_.try_emplace(Id, 0);
    if (Added) {
        It->second = Document_.GetNextObjectNumber();
        Pending_.emplace_back(Id, It->second);
    }
    return It->second;
}

std::pair<std::string, std::vector<std::pair<std::string, PdfValue>>>
TPDFPageImporter::PageContent(const PdfSourcePage& Page) {
    std::vector<std::pair<std::string, PdfValue>> Filters;
    if (Page.Contents.size() == 1) {
        PdfSourceObject Stream = Source_.Object(Page.Contents.front());
        for (const char* Key : {"Filter", "DecodeParms"})
            if (const PdfValue* Value = Stream.Value.Find(Key)) Filters.emplace_back(Key, *Value);
        return {std::move(Stream.RawData), std::move(Filters)};
    }
    // A page's content may be split over streams at any token boundary; a form has
    // one stream, so they are joined with a white-space between them.
    std::string Joined;
    for (const PdfObjectId& Id : Page.Contents) {
        Joined += Source_.DecodedStream(Id, MaxPageDrawing - std::min(Joined.size(), MaxPageDrawing));
        Joined += '\n';
    }
    PdfValue Flate;
    Flate.Type = PdfValue::Kind::Name;
    Flate.Text = "FlateDecode";
    Filters.emplace_back("Filter", Flate);
    return {Deflated(Joined), std::move(Filters)};
}

void TPDFPageImporter::RefuseWhereTheLevelForbids(const PdfValue& Value) const {
    if (Document_.Archive().Level == TPDFArchiveLevel::A1b && UsesTransparency(Value))
        throw EPdfArchiveError("Its pages use transparency, which a PDF/A-1b file may not hold; PDF/A-2b "
                               "(--pdfa) may");
}

TPDFForm TPDFPageImporter::ImportPage(int Index) {
    const PdfSourcePage Page = Source_.Page(Index);
    RefuseWhereTheLevelForbids(Page.Group);
    RefuseWhereTheLevelForbids(Page.Resources);
    const TRenumber Number = [this](PdfObjectId Id) { return Renumber(Id); };

    TPDFForm Form;
    Form.ObjNum = Document_.GetNextObjectNumber();
    Form.Name = "Fm" + std::to_string(Form.ObjNum);
    for (std::size_t I = 0; I < 4; ++I) Form.BBox[I] = Page.Box[I];
    Form.Rotate = Page.Rotate;
    Form.Links = Page.Links;

    auto [Data, Filters] = PageContent(Page);
    Document_.StartObj(Form.ObjNum);
    Document_.WriteText("/Type /XObject");
    Document_.WriteText("/Subtype /Form");
    Document_.WriteText("/BBox [" + FormatReal(Form.BBox[0]) + " " + FormatReal(Form.BBox[1]) + " " +
                        FormatReal(Form.BBox[2]) + " " + FormatReal(Form.BBox[3]) + "]");
    Document_.WriteText("/Resources " + (Page.Resources.Type == PdfValue::Kind::Null
                                             ? std::string("<<>>")
                                             : PdfValueText(Page.Resources, Number)));
    // The page's own blending group, so transparency composes as on the page.
    if (Page.Group.Type != PdfValue::Kind::Null) Document_.WriteText("/Group " + PdfValueText(Page.Group, Number));
    for (const auto& [Key, Value] : Filters) Document_.WriteText("/" + Key + " " + PdfValueText(Value, Number));
    Document_.WriteText("/Length " + std::to_string(Data.size()));
    Document_.CloseDict();
    Document_.StartStream();
    Document_.WriteBytes(Data.data(), Data.size());
    Document_.WriteText("");
    Document_.CloseStream();
    Document_.CloseObj();
    std::string().swap(Data);

    WritePending();
    return Form;
}

void TPDFPageImporter::WritePending() {
    // Writing one object may reveal more; each is read, written and dropped in turn.
    while (!Pending_.empty()) {
        const auto [Id, ObjNum] = Pending_.back();
        Pending_.pop_back();
        WriteObject(Id, ObjNum);
    }
}

void TPDFPageImporter::WriteObject(PdfObjectId Id, int ObjNum) {
    const TRenumber Number = [this](PdfObjectId Ref) { return Renumber(Ref); };
    PdfSourceObject Object = Source_.Object(Id);
    RefuseWhereTheLevelForbids(Object.Value);
    if (IsDocumentStructure(Object.Value) || Object.Value.Type != PdfValue::Kind::Dictionary) {
        Document_.StartPlainObj(ObjNum);
        Document_.WriteText(IsDocumentStructure(Object.Value) ? std::string("null")
                                                              : PdfValueText(Object.Value, Number));
        Document_.CloseObj();
        return;
    }
    // A dictionary as ours are written: each entry on a line of its own.
    Document_.StartObj(ObjNum);
    for (const auto& [Key, Value] : Object.Value.Entries)
        if (!Object.IsStream || Key != "Length")
            Document_.WriteText("/" + EscapeName(Key) + " " + PdfValueText(Value, Number));
    if (!Object.IsStream) {
        Document_.CloseDict();
        Document_.CloseObj();
        return;
    }
    // Our own length, so an indirect or wrong one in the source cannot mislead.
    Document_.WriteText("/Length " + std::to_string(Object.RawData.size()));
    Document_.CloseDict();
    Document_.StartStream();
    Document_.WriteBytes(Object.RawData.data(), Object.RawData.size());
    Document_.WriteText("");
    Document_.CloseStream();
    Document_.CloseObj();
}

} // namespace vellora
