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

ExportedSlides TmyPowerPoint::ExportSlides(const std::string& FileName, int W, int H, bool WithWords, bool WithLinks) {
    Presentation_ = Context_.Office->OpenPresentation(FileName);
    const int Slides = Presentation_->SlideCount();
    Progress_.Start(2 * Slides);
    ExportedSlides Exported;
    if (WithLinks) Exported.Navigation = Presentation_->Navigation();
    for (int I = 1; I <= Slides; ++I) {
        Exported.Files.push_back(SlideFilePath(Context_.WorkFolder, I));
        Presentation_->ExportSlide(I, Exported.Files.back(), W, H);
        if (WithWords) Exported.Words.push_back(Presentation_->SlideWords(I));
        Progress_.Step(1);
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
        PlaceSlide(*Document->CurrentPage(), Index, Slot, N, W, H);
        long double X = 0, Y = 0;
        if (static_cast<std::size_t>(I) <= Slides.Words.size() &&
            SlideCellOrigin(*Document->CurrentPage(), Slot, N, W, H, X, Y)) {
            // The picture is the whole slide, squeezed or stretched to the cell.
            const PageWords& Slide = Slides.Words[static_cast<std::size_t>(I - 1)];
            AddTextLayer(*Document->CurrentPage(), Slide, {0, 0, Slide.PageWidth, Slide.PageHeight},
                         {X, Y, static_cast<long double>(W), static_cast<long double>(H)});
        }
        if (static_cast<std::size_t>(I) <= Slides.Navigation.PageSizes.size() &&
            SlideCellOrigin(*Document->CurrentPage(), Slot, N, W, H, X, Y)) {
            const ExportPageSize& Size = Slides.Navigation.PageSizes[static_cast<std::size_t>(I - 1)];
            Placements.resize(static_cast<std::size_t>(I));
            Placements.back() = {Document->Pages().Count() - 1,
                                 {0, 0, Size.Width, Size.Height},
                                 {X, Y, static_cast<long double>(W), static_cast<long double>(H)}};
        }
        ++Slot;
        if (I < Count && Slot > N) {
            StampWatermark(*Document->CurrentPage(), Options, Context);
            Document->NewPage();
            Document->CurrentPage()->SetOrientation(Landscape);
            Slot = 1;
        }
        std::filesystem::remove(File);
        Progress.Step(1);
    }
    StampWatermark(*Document->CurrentPage(), Options, Context);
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
    ExportedSlides Slides;
    {
        TmyPowerPoint PowerPoint(Context, Progress);
        Slides = PowerPoint.ExportSlides(Source, W, H, Options.TextLayer, Options.Links);
    }
    BuildSlidesPDF(TargetPath, Slides, W, H, Options, Context, Progress);
}

} // namespace vellora
