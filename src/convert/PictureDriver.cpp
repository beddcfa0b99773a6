// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/PictureDriver.h"

#include "convert/ConvertErrors.h"
#include "convert/DocumentSetup.h"
#include "convert/TextLayer.h"
#include "pdf/PdfDocument.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PictureDecoder.h"
#include "platform/ocr/TextRecognition.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vellora {

namespace {

constexpr int WorkingJpegQuality = 90;
// Where the picture is drawn: 30 from the left, 20 from the top, and its size
// reduced by 60 and 40.
constexpr int Left = 30;
constexpr int Top = 20;

// A new, empty file in the working folder: mkstemps never reuses an existing name,
// so the working file can never be the source, wherever the source lies.
struct WorkingFile {
    std::string Path;
    std::FILE* Stream = nullptr;

    explicit WorkingFile(const std::string& Folder) {
        std::string Pattern = Folder + "picture-XXXXXX.jpg";
        const int Fd = ::mkstemps(Pattern.data(), 4);
        if (Fd < 0) throw EPictureError("Cannot create a working file in " + Folder + ": " + std::strerror(errno));
        Path = Pattern;
        Stream = ::fdopen(Fd, "wb");
        if (!Stream) {
            ::close(Fd);
            ::unlink(Path.c_str());
            throw EPictureError("Cannot write the working file " + Path);
        }
    }
    void Close() {
        if (Stream && std::fclose(Stream) != 0) {
            Stream = nullptr;
            throw EPictureError("Cannot write the working file " + Path + ": " + std::strerror(errno));
        }
        Stream = nullptr;
    }
    ~WorkingFile() {
        if (Stream) std::fclose(Stream);
        ::unlink(Path.c_str());
    }
};

void SetPaperSize(TPDFPage& Page, int PaperIndex) {
    switch (PaperIndex) {
    case 0: Page.SetPageSize(2); break; // A4
    case 1: Page.SetPageSize(3); break; // A3
    default:                            // A2, as a custom size
        Page.SetWidth(1190);
        Page.SetHeight(1684);
        break;
    }
}

// Small print stays legible to the recogniser at this resolution of the paper; more
// costs time and memory without reading better.
constexpr int RecognitionDotsPerInch = 300;

PictureFit FitAndEncode(const PictureDecoder& Decoder, std::FILE* Out, const std::string& WorkingPath, TPDFPage& Page) {
    const int W = Decoder.Info().Width;
    const int H = Decoder.Info().Height;
    if (W >= H) Page.SetOrientation(1);
    const PictureFit Fit = FitPictureSize(W, H, Page.Width(), Page.Height());
    // Read row by row and scaled on the way, so memory follows the page, not the picture.
    EncodeJpeg(Decoder.DecodeToSize(Fit.ScaledWidth, Fit.ScaledHeight), WorkingJpegQuality, Out, WorkingPath);
    return Fit;
}

} // namespace

PictureFit FitPictureSize(int W, int H, int PW, int PH) {
    // The side with the larger ratio limits the picture and fills its page side. The
    // other side is Side / Ratio, computed exactly as Side * PageSide / LimitingSide:
    // a floating ratio can land a hair below a whole number (a 1 x 1 picture would
    // come out 594 x 595 on A4).
    const bool WidthLimits = static_cast<long long>(W) * PH >= static_cast<long long>(H) * PW;
    auto Other = [](int Side, int PageSide, int Limiting, int OtherPageSide) {
        const long long Exact = static_cast<long long>(Side) * PageSide / Limiting;
        return static_cast<int>(std::clamp<long long>(Exact, 1, OtherPageSide));
    };
    if (WidthLimits) return {PW, Other(H, PW, W, PH)};
    return {Other(W, PH, H, PW), PH};
}

PictureFit FitPictureToPage(const std::string& SourcePath, const std::string& WorkingPath, TPDFPage& Page) {
    // Opening the working file for writing would empty the picture before it is read.
    struct stat Source {};
    struct stat Working {};
    if (::stat(SourcePath.c_str(), &Source) == 0 && ::stat(WorkingPath.c_str(), &Working) == 0 &&
        Source.st_dev == Working.st_dev && Source.st_ino == Working.st_ino)
        throw EPictureError("The working file " + WorkingPath + " is the picture itself; choose another name");
    std::unique_ptr<std::FILE, decltype(&std::fclose)> Out(std::fopen(WorkingPath.c_str(), "wb"), &std::fclose);
    if (!Out) throw EPictureError("Cannot create the working file " + WorkingPath + ": " + std::strerror(errno));
    const PictureFit Fit = FitAndEncode(PictureDecoder(SourcePath), Out.get(), WorkingPath, Page);
    if (std::fclose(Out.release()) != 0)
        throw EPictureError("Cannot write the working file " + WorkingPath + ": " + std::strerror(errno));
    return Fit;
}

namespace {

// The words of the picture as invisible text over where it is drawn. It is read at
// the paper's 300 dpi, or at its own size when smaller, never at a camera's full
// size: the page, not the picture, sets the cost.
void AddRecognisedText(const PictureDecoder& Decoder, TPDFPage& Page, const LayerRect& Placed,
                       const std::string& Languages) {
    const int W = Decoder.Info().Width;
    const int H = Decoder.Info().Height;
    PictureFit Size =
        FitPictureSize(W, H, Page.Width() * RecognitionDotsPerInch / 72, Page.Height() * RecognitionDotsPerInch / 72);
    if (Size.ScaledWidth > W || Size.ScaledHeight > H) Size = {W, H};
    const int DotsPerInch = static_cast<int>(Size.ScaledWidth * 72 / std::max<long double>(Placed.Width, 1));
    const PageWords Words =
        RecogniseText(Decoder.DecodeToSize(Size.ScaledWidth, Size.ScaledHeight), Languages, DotsPerInch);
    if (Words.Words.empty()) return;
    AddTextLayer(Page, Words, {0, 0, Words.PageWidth, Words.PageHeight}, Placed);
}

} // namespace

void ConvertPictureToPDF(const std::string& SourcePath, const std::string& TargetPath, const ConversionOptions& Options,
                         const ConversionContext& Context) {
    if (Context.WorkFolder.empty()) throw EConvertError("No working folder was set for the conversion");
    // A half-written target is abandoned by the document's destructor if this fails.
    const auto Document = NewConversionDocument(Context);
    PrepareDocument(*Document, TargetPath, Options);
    TPDFPage& Page = *Document->CurrentPage();
    SetPaperSize(Page, Options.PaperIndex);
    const std::string& RecognitionLanguages = Options.RecognitionLanguages;
    if (!RecognitionLanguages.empty()) CheckRecognitionLanguages(RecognitionLanguages);
    ProgressScope Progress(RecognitionLanguages.empty() ? nullptr : Context.Progress);
    Progress.Start(2);
    const PictureDecoder Decoder(SourcePath);
    PictureFit Fit;
    int Index = 0;
    {
        WorkingFile Working(Context.WorkFolder);
        Fit = FitAndEncode(Decoder, Working.Stream, Working.Path, Page);
        Working.Close();
        Index = Document->AddImageFromFile(Working.Path, icJPEG, -1, false, -1);
    } // the working file is deleted here
    const int PlacedWidth = std::max(Fit.ScaledWidth - 2 * Left, 1);
    const int PlacedHeight = std::max(Fit.ScaledHeight - 2 * Top, 1);
    Page.DrawImage(Index, Left, Top, PlacedWidth, PlacedHeight, 0);
    Progress.Step(1);
    if (!RecognitionLanguages.empty()) {
        AddRecognisedText(Decoder, Page,
                          {Left, Top, static_cast<long double>(PlacedWidth), static_cast<long double>(PlacedHeight)},
                          RecognitionLanguages);
        Progress.Step(1);
    }
    Document->EndDoc();
}

} // namespace vellora
