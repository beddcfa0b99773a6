#include "convert/SlidesDriver.h"

#include <filesystem>
#include <vector>

#include "convert/ConvertErrors.h"
#include "convert/DocumentSetup.h"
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
    std::vector<int> Converted;
    for (int I = 1; I <= Slides; ++I)
        if (Context_.HiddenSlides || !Presentation_->IsHidden(I)) Converted.push_back(I);
    const SlideSize Size = Presentation_->Size();
    int PictureW = W, PictureH = H;
    SlidePictureSize(W, H, Size.Width, Size.Height, PictureW, PictureH);
    Progress_.Start(2 * static_cast<int>(Converted.size()));
    Words_.clear();
    int Number = 0;
    for (const int Slide : Converted) {
        Presentation_->ExportSlide(Slide, SlideFilePath(Context_.WorkFolder, ++Number), PictureW, PictureH);
        if (Context_.TextLayer) Words_.push_back(Presentation_->SlideWords(Slide));
        Progress_.Step(1);
    }
    Presentation_->Close();
    Presentation_.reset();
}

void BuildSlidesPDF(const std::string& TargetPath, int N, int W, int H, ConversionContext& Context,
                    ProgressScope& Progress, const std::vector<PageWords>& Words) {
    std::vector<std::string> Files;
    FindFilesByExt(Context.WorkFolder, Files, ".jpg", false);
    const int Count = static_cast<int>(Files.size());
    // A half-written target is abandoned by the document's destructor if this fails.
    const auto Document = NewConversionDocument(Context);
    PrepareDocument(*Document, TargetPath, Context);
    int Slot = 1;
    Document->CurrentPage()->SetOrientation(Landscape);
    for (int I = 1; I <= Count; ++I) {
        const std::string File = SlideFilePath(Context.WorkFolder, I);
        const int Index = Document->AddImageFromFile(File, icJPEG, -1, false, -1);
        // The picture keeps the proportions it was exported with.
        const TPDFImage& Image = *Document->Images().Items(Index);
        int PictureW = W, PictureH = H;
        SlidePictureSize(W, H, Image.Width, Image.Height, PictureW, PictureH);
        PlaceSlide(*Document->CurrentPage(), Index, Slot, N, W, H, PictureW, PictureH);
        LayerRect Placed;
        if (static_cast<std::size_t>(I) <= Words.size() &&
            SlidePlacement(*Document->CurrentPage(), Slot, N, W, H, PictureW, PictureH, Placed)) {
            // The picture is the whole slide.
            const PageWords& Slide = Words[static_cast<std::size_t>(I - 1)];
            AddTextLayer(*Document->CurrentPage(), Slide, {0, 0, Slide.PageWidth, Slide.PageHeight}, Placed);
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
    {
        TmyPowerPoint PowerPoint(Context, Progress);
        PowerPoint.ExportSlides(Source, W, H);
        Words = PowerPoint.Words();
    }
    BuildSlidesPDF(TargetPath, N, W, H, Context, Progress, Words);
}

} // namespace vellora
