// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "pdf/PdfPage.h"

namespace vellora {

// The pixel size of a picture of W × H on a page of PW × PH: scaled by one ratio,
// the larger of W / PW and H / PH, so the whole picture fits on the page; the side
// that limits the ratio fills its page side exactly, the other side is truncated
// (1000 x 2000 on A4 gives 421 x 842). Neither side is ever below 1.
struct PictureFit {
    int ScaledWidth = 0;
    int ScaledHeight = 0;
};
PictureFit FitPictureSize(int W, int H, int PW, int PH);

// Reads the picture at SourcePath (JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF, turned
// upright by its orientation), turns Page to landscape when the upright picture is
// at least as wide as high, scales the picture to the page (FitPictureSize) and
// writes it as a quality-90 JPEG (gray when the picture is gray) to WorkingPath,
// which must not be the source. Returns the pixel size written.
PictureFit FitPictureToPage(const std::string& SourcePath, const std::string& WorkingPath, TPDFPage& Page);

// Turns one picture into a one-page PDF at TargetPath, on the paper of Options'
// PaperIndex: 0 is A4, 1 A3, anything else A2. The working JPEG goes into
// Context.WorkFolder under a new name and is deleted again; on any error after the
// document was begun the half-written target is deleted and the error propagates.
// With Options' RecognitionLanguages ("eng", "eng+deu"), the words recognised in the
// picture lie over it as invisible text, so the PDF can be searched; a picture
// without legible text gets no such layer.
void ConvertPictureToPDF(const std::string& SourcePath, const std::string& TargetPath, const ConversionOptions& Options,
                         const ConversionContext& Context);

} // namespace vellora
