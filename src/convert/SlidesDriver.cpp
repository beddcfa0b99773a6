// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SlidesDriver.h"

#include <filesystem>
#include <vector>

#include "convert/ConvertErrors.h"
#include "convert/DocumentSetup.h"
#include "convert/LinkLayer.h"
#include "convert/SlideLayout.h"
#include "convert/TextLayer.h"
#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"

namespace vellora {
namespace {

// Turns a presentation into a PDF in two steps joined by ExportedSlides: TmyPowerPoint has the
// office write each converted slide as a JPEG file, then BuildSlidesPDF lays those files out on
// landscape pages and deletes them. Words, links and bookmarks travel along with the pictures and
// are mapped onto the rectangles where the pictures were placed. Both steps must be given the same
// W and H, and they share one progress display, which the export starts and the layout ends.
constexpr std::uint8_t Landscape = 1;

} // namespace

std::string SlideFilePath(const std::string& WorkFolder, int Number) {
    return WorkFolder + "ppt" + std::to_string(Number) + ".jpg";
}

TmyPowerPoint::TmyPowerPoint(ConversionContext& Context, ProgressScope& Progress)
    : Context_(Context), Progress_(Progress) {
    if (!Context_.Office) throw EConvertError("No office is available to open presentations");
    if (Context_.WorkFolder.empty()) throw EConvertError("No working folder was set for the conversion");
}

TmyPowerPoint::~TmyPowerPoint() = default;

ExportedSlides TmyPowerPoint::ExportSlides(const std::string& FileName, int W, int H, bool WithWords, bool WithLinks,
                                           bool WithHidden) {
    Presentation_ = Context_.Office->OpenPresentation(FileName);
    const int Slides = Presentation_->SlideCount();
    std::vector<int> Converted;
    // Holds the deck's own slide numbers, while the files are numbered without gaps: in a deck of
    // 5 with slide 2 hidden, Converted is 1, 3, 4, 5, the files are ppt1 to ppt4, and ppt2.jpg
    // shows slide 3.
    for (int I = 1; I <= Slides; ++I)
        if (WithHidden || !Presentation_->IsHidden(I)) Converted.push_back(I);
    const SlideSize Size = Presentation_->Size();
    int PictureW = W, PictureH = H;
    SlidePictureSize(W, H, Size.Width, Size.Height, PictureW, PictureH);
    // Twice the slides, because BuildSlidesPDF steps once more for each: 4 slides make 8 steps, 4
    // of them taken here.
    Progress_.Start(2 * static_cast<int>(Converted.size()));
    ExportedSlides Exported;
    for (const int Slide : Converted) {
        Exported.Files.push_back(SlideFilePath(Context_.WorkFolder, static_cast<int>(Exported.Files.size()) + 1));
        Exported.Numbers.push_back(Slide);
        Presentation_->ExportSlide(Slide, Exported.Files.back(), PictureW, PictureH);
        Progress_.Step(1);
    }
    // After the pictures, which set how long the words may take: a deck whose words
    // would take longer keeps its pictures and goes without them, saying so.
    try {
        if (WithLinks) Exported.Navigation = Presentation_->Navigation();
        if (WithWords)
            for (const int Slide : Converted) Exported.Words.push_back(Presentation_->SlideWords(Slide));
    } catch (const OfficeWordsLeftOutError& E) {
        // The error may come after the links or some of the words were already fetched, so both
        // are emptied: the layout gets all of them or none. Other exceptions pass through and fail
        // the conversion.
        Exported.Navigation = {};
        Exported.Words.clear();
        if (Context_.Prompt) Context_.Prompt->ShowInformation(E.what());
    }
    Presentation_->Close();
    Presentation_.reset();
    return Exported;
}

void BuildSlidesPDF(const std::string& TargetPath, const ExportedSlides& Slides, int W, int H,
                    const ConversionOptions& Options, ConversionContext& Context, ProgressScope& Progress) {
    const int N = Options.SlidesPerPage;
    const int Count = static_cast<int>(Slides.Files.size());
    // A half-written target is abandoned by the document's destructor if this fails.
    const auto Document = NewConversionDocument(Context);
    PrepareDocument(*Document, TargetPath, Options);
    int Slot = 1;
    ExportPlacements Placements;
    Document->CurrentPage()->SetOrientation(Landscape);
    for (int I = 1; I <= Count; ++I) {
        const std::string& File = Slides.Files[static_cast<std::size_t>(I - 1)];
        const int Index = Document->AddImageFromFile(File, icJPEG, -1, false, -1);
        // The picture keeps the proportions it was exported with.
        const TPDFImage& Image = *Document->Images().Items(Index);
        // Worked out again from the JPEG's own pixel size, as ExportedSlides doesn't carry the
        // exported size. The result agrees with the export: a 280 x 158 picture in a 280 x 210
        // cell comes out as 280 x 158 again.
        int PictureW = W, PictureH = H;
        SlidePictureSize(W, H, Image.Width, Image.Height, PictureW, PictureH);
        PlaceSlide(*Document->CurrentPage(), Index, Slot, N, W, H, PictureW, PictureH);
        LayerRect Placed;
        if (static_cast<std::size_t>(I) <= Slides.Words.size() &&
            SlidePlacement(*Document->CurrentPage(), Slot, N, W, H, PictureW, PictureH, Placed)) {
            // The picture is the whole slide.
            const PageWords& Slide = Slides.Words[static_cast<std::size_t>(I - 1)];
            AddTextLayer(*Document->CurrentPage(), Slide, {0, 0, Slide.PageWidth, Slide.PageHeight}, Placed);
        }
        // The deck's links go where the slide's picture went; the export has a page
        // for every slide, hidden ones included, which stay unplaced when left out.
        const int Number =
            static_cast<std::size_t>(I) <= Slides.Numbers.size() ? Slides.Numbers[static_cast<std::size_t>(I - 1)] : I;
        // PageSizes goes by the deck's slide number, not by I, which counts only converted slides.
        // Without links it is empty, so this block is skipped and Placements stays empty.
        if (static_cast<std::size_t>(Number) <= Slides.Navigation.PageSizes.size() &&
            SlidePlacement(*Document->CurrentPage(), Slot, N, W, H, PictureW, PictureH, Placed)) {
            const ExportPageSize& Size = Slides.Navigation.PageSizes[static_cast<std::size_t>(Number - 1)];
            // Grown only as far as the slide at hand; the entries of hidden slides passed over
            // keep their default value, so an index still matches its slide number.
            if (Placements.size() < static_cast<std::size_t>(Number))
                Placements.resize(static_cast<std::size_t>(Number));
            // The page index is 0-based and names the page being filled, so this must run before
            // NewPage below.
            Placements[static_cast<std::size_t>(Number - 1)] = {
                Document->Pages().Count() - 1, {0, 0, Size.Width, Size.Height}, Placed};
        }
        ++Slot;
        // A new page is begun only when another slide follows, so a full last page leaves no blank
        // one behind: at 4 per page, 4 slides make one page and 5 make two.
        if (I < Count && Slot > N) {
            StampWatermark(*Document->CurrentPage(), Options, Context);
            Document->NewPage();
            Document->CurrentPage()->SetOrientation(Landscape);
            Slot = 1;
        }
        std::filesystem::remove(File);
        Progress.Step(1);
    }
    // The loop stamps a page only when it moves on to the next, so the last page gets its
    // watermark here.
    StampWatermark(*Document->CurrentPage(), Options, Context);
    // Waits until every slide is placed, since a link may lead to a slide on a later page.
    AddNavigation(*Document, Slides.Navigation, Placements);
    Document->EndDoc();
    Progress.End();
}

void ConvertPresentation(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context) {
    int W = 0;
    int H = 0;
    GetSlideImageSize(Options.SlidesPerPage, W, H);
    // The display spans both steps and ends whichever way they end.
    ProgressScope Progress(Context.Progress);
    // Declared outside the block so that the results outlive PowerPoint, which is destroyed before
    // the layout begins.
    ExportedSlides Slides;
    {
        TmyPowerPoint PowerPoint(Context, Progress);
        Slides = PowerPoint.ExportSlides(Source, W, H, Options.TextLayer, Options.Links, Options.HiddenSlides);
    }
    BuildSlidesPDF(TargetPath, Slides, W, H, Options, Context, Progress);
}

} // namespace vellora
