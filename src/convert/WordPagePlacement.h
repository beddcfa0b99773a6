// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/TextLayer.h"
#include "platform/office/TextDocument.h"

namespace vellora {

// Where the picture of a Word page stands on its PDF page: Shown is the part of the
// office's page the picture shows (points from that page's top-left corner), Placed
// where it is drawn (page units), each axis scaled on its own. The page's words and
// links are mapped through the same pair, so they lie over what the picture shows.
struct PagePlacement {
    LayerRect Shown;
    LayerRect Placed;
};

// The clipboard method. The page's text area with its band of TextAreaBand points
// lands where the text-area picture is drawn, {LeftMargin - 20, TopMargin - 20,
// TW + 40, DH + 40}; the rest of the office's page (headers, footers, page numbers,
// whatever stands in the margins) follows at the same scale, cut to what falls on
// the office's page and on a PDF page of PdfWidth x PdfHeight. Empty rectangles when
// nothing does.
PagePlacement ClipboardPagePlacement(const TextPageSetup& Setup, int TW, int DH, long double PdfWidth,
                                     long double PdfHeight);

// The pixel size of Placement's picture at the density of a text-area picture of
// W x H pixels drawn TW + 40 x DH + 40 points large, each side within
// 1..MaxPagePictureSide.
void PlacementPixels(const PagePlacement& Placement, int TW, int DH, int W, int H, int& PixelWidth, int& PixelHeight);

// The screen method: the whole office's page of PageWidth x PageHeight points drawn
// at (20, 10) as large as the PDF page of PdfWidth x PdfHeight; what reaches past
// its edges is cut off by the page.
PagePlacement ScreenPagePlacement(long double PageWidth, long double PageHeight, long double PdfWidth,
                                  long double PdfHeight);

} // namespace vellora
