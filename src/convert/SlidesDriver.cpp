#include "convert/SlidesDriver.h"

#include <filesystem>
#include <vector>

#include "convert/DocumentSetup.h"
#include "convert/SlideLayout.h"
#include "convert/Watermark.h"
#include "pdf/PdfDocument.h"
#include "platform/system/Folders.h"

namespace vellora {
namespace {

constexpr std::uint8_t Landscape = 1;

IProgress& ProgressOf(const ConversionContext& Context) {
    static NullProgress None;
    return Context.Progress ? *Context.Progress : None;
}

} // namespace

std::string SlideFilePath(const std::string& WorkFolder, int Number) {
    return WorkFolder + "ppt" + std::to_string(Number) + ".jpg";
}

TmyPowerPoint::TmyPowerPoint(ConversionContext& Context) : Context_(Context) {
    if (!Context_.Office) throw OfficeError("No office is available to open presentations");
}

TmyPowerPoint::~TmyPowerPoint() = default;

void TmyPowerPoint::ExportSlides(const std::string& FileName, int W, int H) {
    std::error_code Ec;
    std::filesystem::create_directories(Context_.WorkFolder, Ec);
    if (Ec) throw std::runtime_error("Cannot create the working folder " + Context_.WorkFolder + ": " + Ec.message());
    Presentation_ = Context_.Office->OpenPresentation(FileName);
    const int Slides = Presentation_->SlideCount();
    IProgress& Progress = ProgressOf(Context_);
    Progress.ProgressStart(2 * Slides);
    try {
        for (int I = 1; I <= Slides; ++I) {
            Presentation_->ExportSlide(I, SlideFilePath(Context_.WorkFolder, I), W, H);
            Progress.ProgressStep(1);
        }
        Presentation_->Close();
    } catch (...) {
        // The layout step, which would end it, does not run after a failed export.
        Progress.ProgressEnd();
        throw;
    }
    Presentation_.reset();
}

void BuildSlidesPDF(const std::string& TargetPath, int N, int W, int H, ConversionContext& Context) {
    IProgress& Progress = ProgressOf(Context);
    TPDFDocument Document;
    bool Started = false;
    try {
        std::vector<std::string> Files;
        FindFilesByExt(Context.WorkFolder, Files, ".jpg", false);
        const int Count = static_cast<int>(Files.size());
        PrepareDocument(Document, TargetPath, Context);
        Started = true;
        int Slot = 1;
        Document.CurrentPage()->SetOrientation(Landscape);
        for (int I = 1; I <= Count; ++I) {
            const std::string File = SlideFilePath(Context.WorkFolder, I);
            const int Index = Document.AddImageFromFile(File, icJPEG, -1, false, -1);
            PlaceSlide(*Document.CurrentPage(), Index, Slot, N, W, H);
            ++Slot;
            if (I < Count && Slot > N) {
                StampWatermark(*Document.CurrentPage(), Context);
                Document.NewPage();
                Document.CurrentPage()->SetOrientation(Landscape);
                Slot = 1;
            }
            std::filesystem::remove(File);
            Progress.ProgressStep(1);
        }
        StampWatermark(*Document.CurrentPage(), Context);
        Started = false; // EndDoc deletes its own partial file when writing fails
        Document.EndDoc();
    } catch (...) {
        // A half-written target must not pass for a result: abandon it.
        if (Started) {
            try {
                Document.Abort();
            } catch (...) {
                // The first error is the one to report.
            }
        }
        Progress.ProgressEnd();
        throw;
    }
    Progress.ProgressEnd();
}

void ConvertPresentation(const std::string& Source, const std::string& TargetPath, int N, ConversionContext& Context) {
    int W = 0;
    int H = 0;
    GetSlideImageSize(N, W, H);
    {
        TmyPowerPoint PowerPoint(Context);
        PowerPoint.ExportSlides(Source, W, H);
    }
    BuildSlidesPDF(TargetPath, N, W, H, Context);
}

} // namespace vellora
