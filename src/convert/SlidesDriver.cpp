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
#include "platform/system/Folders.h"

namespace vellora {
namespace {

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

void TmyPowerPoint::ExportSlides(const std::string& FileName, int W, int H) {
    Presentation_ = Context_.Office->OpenPresentation(FileName);
    const int Slides = Presentation_->SlideCount();
    Progress_.Start(2 * Slides);
    Words_.clear();
    Navigation_ = Context_.Links ? Presentation_->Navigation() : DocumentNavigation{};
    for (int I = 1; I <= Slides; ++I) {
        Presentation_->ExportSlide(I, SlideFilePath(Context_.WorkFolder, I), W, H);
        if (Context_.TextLayer) Words_.push_back(Presentation_->SlideWords(I));
        Progress_.Step(1);
    }
    Presentation_->Close();
    Presentation_.reset();
}

void BuildSlidesPDF(const std::string& TargetPath, int N, int W, int H, ConversionContext& Context,
                    ProgressScope& Progress, const std::vector<PageWords>& Words,
                    const DocumentNavigation& Navigation) {
    std::vector<std::string> Files;
    FindFilesByExt(Context.WorkFolder, Files, ".jpg", false);
    const int Count = static_cast<int>(Files.size());
    // A half-written target is abandoned by the document's destructor if this fails.
    const auto Document = NewConversionDocument(Context);
    PrepareDocument(*Document, TargetPath, Context);
    int Slot = 1;
    ExportPlacements Placements;
    Document->CurrentPage()->SetOrientation(Landscape);
    for (int I = 1; I <= Count; ++I) {
        const std::string File = SlideFilePath(Context.WorkFolder, I);
        const int Index = Document->AddImageFromFile(File, icJPEG, -1, false, -1);
        PlaceSlide(*Document->CurrentPage(), Index, Slot, N, W, H);
        long double X = 0, Y = 0;
        if (static_cast<std::size_t>(I) <= Words.size() &&
            SlideCellOrigin(*Document->CurrentPage(), Slot, N, W, H, X, Y)) {
            // The picture is the whole slide, squeezed or stretched to the cell.
            const PageWords& Slide = Words[static_cast<std::size_t>(I - 1)];
            AddTextLayer(*Document->CurrentPage(), Slide, {0, 0, Slide.PageWidth, Slide.PageHeight},
                         {X, Y, static_cast<long double>(W), static_cast<long double>(H)});
        }
        if (static_cast<std::size_t>(I) <= Navigation.PageSizes.size() &&
            SlideCellOrigin(*Document->CurrentPage(), Slot, N, W, H, X, Y)) {
            const ExportPageSize& Size = Navigation.PageSizes[static_cast<std::size_t>(I - 1)];
            Placements.resize(static_cast<std::size_t>(I));
            Placements.back() = {Document->Pages().Count() - 1,
                                 {0, 0, Size.Width, Size.Height},
                                 {X, Y, static_cast<long double>(W), static_cast<long double>(H)}};
        }
        ++Slot;
        if (I < Count && Slot > N) {
            StampWatermark(*Document->CurrentPage(), Context);
            Document->NewPage();
            Document->CurrentPage()->SetOrientation(Landscape);
            Slot = 1;
        }
        std::filesystem::remove(File);
        Progress.Step(1);
    }
    StampWatermark(*Document->CurrentPage(), Context);
    AddNavigation(*Document, Navigation, Placements);
    Document->EndDoc();
    Progress.End();
}

void ConvertPresentation(const std::string& Source, const std::string& TargetPath, int N, ConversionContext& Context) {
    int W = 0;
    int H = 0;
    GetSlideImageSize(N, W, H);
    // The display spans both steps and ends whichever way they end.
    ProgressScope Progress(Context.Progress);
    std::vector<PageWords> Words;
    DocumentNavigation Navigation;
    {
        TmyPowerPoint PowerPoint(Context, Progress);
        PowerPoint.ExportSlides(Source, W, H);
        Words = PowerPoint.Words();
        Navigation = PowerPoint.Navigation();
    }
    BuildSlidesPDF(TargetPath, N, W, H, Context, Progress, Words, Navigation);
}

} // namespace vellora
