// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/VectorPages.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "convert/ConvertErrors.h"
#include "convert/DocumentSetup.h"
#include "convert/LinkLayer.h"
#include "convert/SlideLayout.h"
#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfPageImporter.h"
#include "pdf/PdfSyntax.h"
#include "platform/pdfread/PdfObjectSource.h"

namespace vellora {
namespace {

constexpr int DefaultQuality = 100; // the slider's and --quality's untouched value
constexpr std::uint8_t Landscape = 1;

IOfficeBridge& OfficeOf(const ConversionContext& Context) {
    if (!Context.Office) throw EConvertError("No office is available to open documents");
    return *Context.Office;
}

// Our header names the export's version, so features it relies on (transparency
// from 1.4 on) are declared; later versions than ours write nothing we cannot name.
TPDFVersion VersionFor(const std::string& Version) {
    if (Version == "1.3") return v13;
    if (Version == "1.4") return v14;
    if (Version == "1.5") return v15;
    return Version < "1.3" ? v13 : v16;
}

std::unique_ptr<IPdfObjectSource> OpenExport(const std::string& ExportPath, const std::string& Source) {
    return OpenPdfObjectSource(ExportPath, "The office's PDF export of " + Source);
}

// Drawing a form adds its page's web links, so of the export's navigation only the
// links within the document and the outline are wanted here (placed as on picture
// pages); kept too, the web links would be there twice. Without links, nothing.
template <class OfficeDocument>
DocumentNavigation PlacesToGo(OfficeDocument& Document, const ConversionOptions& Options) {
    if (!Options.Links) return {};
    DocumentNavigation Navigation = Document.Navigation();
    for (std::vector<PageLink>& Links : Navigation.Links)
        std::erase_if(Links, [](const PageLink& Link) { return !Link.Uri.empty(); });
    return Navigation;
}

// Export page Number, drawn whole at Placed on our page PdfPage (0-based).
void Place(ExportPlacements& Placements, const DocumentNavigation& Navigation, int Number, int PdfPage,
           const LayerRect& Placed) {
    const auto Index = static_cast<std::size_t>(Number - 1);
    if (Index >= Navigation.PageSizes.size()) return;
    if (Placements.size() <= Index) Placements.resize(Index + 1);
    const ExportPageSize& Size = Navigation.PageSizes[Index];
    Placements[Index] = {PdfPage, {0, 0, Size.Width, Size.Height}, Placed};
}

TPDFForm WithoutLinksUnlessAsked(TPDFForm Form, const ConversionOptions& Options) {
    if (!Options.Links) Form.Links.clear();
    return Form;
}

} // namespace

std::optional<int> ExportPhotoQuality(int Quality) {
    if (Quality == DefaultQuality) return std::nullopt;
    return std::clamp(Quality, 1, 100);
}

void ConvertWordAsVector(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context) {
    const std::unique_ptr<ITextDocument> Word = OfficeOf(Context).OpenTextDocument(Source);
    const auto Pages = OpenExport(Word->PdfExport(ExportPhotoQuality(Options.ExportQuality)), Source);
    const int N = Pages->PageCount();
    if (N < 1) throw EConvertError("The office laid out no pages for " + Source);

    // A half-written target is abandoned by the document's destructor if this fails.
    const auto Document = NewConversionDocument(Context);
    if (Options.WordDocumentAuthor) Document->DocumentInfo().SetAuthor(*Options.WordDocumentAuthor);
    Document->SetAutoLaunch(Options.OpenAfterConversion);
    Document->SetVersion(VersionFor(Pages->Version()));
    ProgressScope Progress(Context.Progress);
    Progress.Start(N);
    PrepareWordDocument(*Document, TargetPath, ArchiveLevelOf(Options.PdfArchive));
    const DocumentNavigation Navigation = PlacesToGo(*Word, Options);
    ExportPlacements Placements;
    TPDFPageImporter Importer(*Document, *Pages);
    for (int I = 1; I <= N; ++I) {
        const TPDFForm Form = WithoutLinksUnlessAsked(Importer.ImportPage(I), Options);
        TPDFPage& Page = *Document->CurrentPage();
        const long double W = Form.ShownWidth() * Page.Scale();
        const long double H = Form.ShownHeight() * Page.Scale();
        // Our page sizes are whole points; the office's page keeps its own size and
        // its top-left corner, so it renders exactly as the office's export does.
        Page.SetWidth(RoundToInt(W));
        Page.SetHeight(RoundToInt(H));
        Page.DrawForm(Form, 0, 0, W, H);
        Place(Placements, Navigation, I, Document->Pages().Count() - 1, {0, 0, W, H});
        StampWatermark(Page, Options, Context);
        Progress.Step(1);
        if (I < N) Document->NewPage();
    }
    AddNavigation(*Document, Navigation, Placements);
    Document->EndDoc();
    Word->Close();
}

void ConvertPresentationAsVector(const std::string& Source, const std::string& TargetPath,
                                 const ConversionOptions& Options, ConversionContext& Context) {
    const int N = Options.SlidesPerPage;
    int W = 0, H = 0;
    GetSlideImageSize(N, W, H);
    const std::unique_ptr<IPresentation> Deck = OfficeOf(Context).OpenPresentation(Source);
    const auto Slides = OpenExport(Deck->PdfExport(ExportPhotoQuality(Options.ExportQuality)), Source);
    // One exported page a slide, hidden ones included: those are left out here
    // unless asked for, as on picture pages.
    std::vector<int> Converted;
    const int InDeck = Deck->SlideCount();
    for (int I = 1; I <= Slides->PageCount(); ++I)
        if (Options.HiddenSlides || I > InDeck || !Deck->IsHidden(I)) Converted.push_back(I);
    const int Count = static_cast<int>(Converted.size());

    const auto Document = NewConversionDocument(Context);
    Document->SetVersion(VersionFor(Slides->Version()));
    ProgressScope Progress(Context.Progress);
    Progress.Start(Count);
    PrepareDocument(*Document, TargetPath, Options);
    // A link to a slide left out, and its bookmark, find no placement and are dropped.
    const DocumentNavigation Navigation = PlacesToGo(*Deck, Options);
    ExportPlacements Placements;
    TPDFPageImporter Importer(*Document, *Slides);
    int Slot = 1;
    Document->CurrentPage()->SetOrientation(Landscape);
    for (int I = 1; I <= Count; ++I) {
        const int Number = Converted[static_cast<std::size_t>(I - 1)];
        const TPDFForm Form = WithoutLinksUnlessAsked(Importer.ImportPage(Number), Options);
        TPDFPage& Page = *Document->CurrentPage();
        long double X = 0, Y = 0;
        if (SlideCellOrigin(Page, Slot, N, W, H, X, Y)) {
            const long double Fit = std::min(W / Form.ShownWidth(), H / Form.ShownHeight());
            const long double SlideW = Form.ShownWidth() * Fit, SlideH = Form.ShownHeight() * Fit;
            const LayerRect Placed{X + (W - SlideW) / 2, Y + (H - SlideH) / 2, SlideW, SlideH};
            Page.DrawForm(Form, Placed.X, Placed.Y, Placed.Width, Placed.Height);
            Place(Placements, Navigation, Number, Document->Pages().Count() - 1, Placed);
        }
        ++Slot;
        if (I < Count && Slot > N) {
            StampWatermark(Page, Options, Context);
            Document->NewPage();
            Document->CurrentPage()->SetOrientation(Landscape);
            Slot = 1;
        }
        Progress.Step(1);
    }
    StampWatermark(*Document->CurrentPage(), Options, Context);
    AddNavigation(*Document, Navigation, Placements);
    Document->EndDoc();
    Deck->Close();
}

} // namespace vellora
