#include "convert/PictureDriver.h"

#include "convert/DocumentSetup.h"
#include "pdf/PdfDocument.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/Resampler.h"
#include "platform/system/PrivateFolder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace vellora {

namespace {

constexpr int kWorkingJpegQuality = 90;
// Where the picture is drawn: 30 from the left, 20 from the top, and its size
// reduced by 60 and 40.
constexpr int kLeft = 30;
constexpr int kTop = 20;

// A new, empty file in the working folder: mkstemps never reuses an existing name,
// so the working file can never be the source, wherever the source lies.
struct WorkingFile {
    std::string Path;
    std::FILE* Stream = nullptr;

    explicit WorkingFile(const std::string& Folder) {
        std::string pattern = Folder + "picture-XXXXXX.jpg";
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0) throw EPictureError("Cannot create a working file in " + Folder + ": " + std::strerror(errno));
        Path = pattern;
        Stream = ::fdopen(fd, "wb");
        if (!Stream) {
            ::close(fd);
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

PictureFit FitAndEncode(const std::string& SourcePath, std::FILE* Out, const std::string& WorkingPath,
                        TPDFPage& Page) {
    const PictureDecoder decoder(SourcePath);
    const int w = decoder.Info().Width;
    const int h = decoder.Info().Height;
    if (w >= h) Page.SetOrientation(1);
    const PictureFit fit = FitPictureSize(w, h, Page.Width(), Page.Height());
    const Picture scaled = ResizePicture(decoder.Decode(fit.ScaledWidth, fit.ScaledHeight), fit.ScaledWidth,
                                         fit.ScaledHeight);
    EncodeJpeg(scaled, kWorkingJpegQuality, Out, WorkingPath);
    return fit;
}

} // namespace

PictureFit FitPictureSize(int W, int H, int PW, int PH) {
    // The side with the larger ratio limits the picture and fills its page side. The
    // other side is Side / Ratio, computed exactly as Side * PageSide / LimitingSide:
    // a floating ratio can land a hair below a whole number (a 1 x 1 picture would
    // come out 594 x 595 on A4).
    const bool widthLimits = static_cast<long long>(W) * PH >= static_cast<long long>(H) * PW;
    auto other = [](int Side, int PageSide, int Limiting, int OtherPageSide) {
        const long long exact = static_cast<long long>(Side) * PageSide / Limiting;
        return static_cast<int>(std::clamp<long long>(exact, 1, OtherPageSide));
    };
    if (widthLimits) return {PW, other(H, PW, W, PH)};
    return {other(W, PH, H, PW), PH};
}

PictureFit FitPictureToPage(const std::string& SourcePath, const std::string& WorkingPath, TPDFPage& Page) {
    // Opening the working file for writing would empty the picture before it is read.
    struct stat source {};
    struct stat working {};
    if (::stat(SourcePath.c_str(), &source) == 0 && ::stat(WorkingPath.c_str(), &working) == 0 &&
        source.st_dev == working.st_dev && source.st_ino == working.st_ino)
        throw EPictureError("The working file " + WorkingPath + " is the picture itself; choose another name");
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(WorkingPath.c_str(), "wb"), &std::fclose);
    if (!out) throw EPictureError("Cannot create the working file " + WorkingPath + ": " + std::strerror(errno));
    const PictureFit fit = FitAndEncode(SourcePath, out.get(), WorkingPath, Page);
    if (std::fclose(out.release()) != 0)
        throw EPictureError("Cannot write the working file " + WorkingPath + ": " + std::strerror(errno));
    return fit;
}

void ConvertPictureToPDF(int PaperIndex, const std::string& SourcePath, const std::string& TargetPath,
                         const ConversionContext& Context) {
    EnsurePrivateFolder(Context.WorkFolder);
    TPDFDocument document;
    PrepareDocument(document, TargetPath, Context);
    try {
        TPDFPage& page = *document.CurrentPage();
        SetPaperSize(page, PaperIndex);
        PictureFit fit;
        int index = 0;
        {
            WorkingFile working(Context.WorkFolder);
            fit = FitAndEncode(SourcePath, working.Stream, working.Path, page);
            working.Close();
            index = document.AddImageFromFile(working.Path, icJPEG, -1, false, -1);
        } // the working file is deleted here
        page.DrawImage(index, kLeft, kTop, std::max(fit.ScaledWidth - 2 * kLeft, 1),
                       std::max(fit.ScaledHeight - 2 * kTop, 1), 0);
        document.EndDoc();
    } catch (...) {
        if (document.Printing()) document.Abort();
        throw;
    }
}

} // namespace vellora
