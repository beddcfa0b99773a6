// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WordPagePlacement.h"

#include <algorithm>
#include <cmath>

namespace vellora {

PagePlacement ClipboardPagePlacement(const TextPageSetup& Setup, int TW, int DH, long double PdfWidth,
                                     long double PdfHeight) {
    // The text area and its band as the office lays it out, and where it is drawn.
    const LayerRect Area{Setup.LeftMargin - TextAreaBand, Setup.TopMargin - TextAreaBand,
                         Setup.PageWidth - Setup.LeftMargin - Setup.RightMargin + 2 * TextAreaBand,
                         Setup.PageHeight - Setup.TopMargin - Setup.BottomMargin + 2 * TextAreaBand};
    const LayerRect Drawn{Setup.LeftMargin - 20, Setup.TopMargin - 20, static_cast<long double>(TW + 40),
                          static_cast<long double>(DH + 40)};
    PagePlacement Placement;
    // Margins that use up the page leave no text area; stopping here also avoids dividing by zero
    // below. Written as negations, the tests reject NaN too.
    if (!(Area.Width > 0) || !(Area.Height > 0) || !(Drawn.Width > 0) || !(Drawn.Height > 0)) return Placement;
    const long double ScaleX = Drawn.Width / Area.Width, ScaleY = Drawn.Height / Area.Height;
    // The whole office's page at that scale, cut to the PDF page.
    const long double PageX = Drawn.X - Area.X * ScaleX, PageY = Drawn.Y - Area.Y * ScaleY;
    const long double Left = std::max(PageX, 0.0L), Top = std::max(PageY, 0.0L);
    const long double Right = std::min(PageX + Setup.PageWidth * ScaleX, PdfWidth);
    const long double Bottom = std::min(PageY + Setup.PageHeight * ScaleY, PdfHeight);
    if (!(Right > Left) || !(Bottom > Top)) return Placement;
    Placement.Placed = {Left, Top, Right - Left, Bottom - Top};
    // The inverse of the mapping above, so both rectangles describe the same cut: if PageX is -10
    // at scale 0.8, Left is 0 and Shown starts 12.5 points into the page.
    Placement.Shown = {(Left - PageX) / ScaleX, (Top - PageY) / ScaleY, (Right - Left) / ScaleX,
                       (Bottom - Top) / ScaleY};
    return Placement;
}

void PlacementPixels(const PagePlacement& Placement, int TW, int DH, int W, int H, int& PixelWidth, int& PixelHeight) {
    const auto Side = [](long double Pixels) {
        return static_cast<int>(
            std::clamp(std::lround(static_cast<double>(Pixels)), 1L, static_cast<long>(MaxPagePictureSide)));
    };
    // W / (TW + 40) is the density in pixels per unit: with TW 360 and W 800 it is 2, so a placed
    // width of 500 gives 1000 pixels. TW + 40 and DH + 40 must not be zero.
    PixelWidth = Side(Placement.Placed.Width * W / (TW + 40));
    PixelHeight = Side(Placement.Placed.Height * H / (DH + 40));
}

PagePlacement ScreenPagePlacement(long double PageWidth, long double PageHeight, long double PdfWidth,
                                  long double PdfHeight) {
    // Nothing is cut here: on a PDF page 595 wide the placed rectangle runs from 20 to 615, and
    // its last 20 units fall outside.
    return {{0, 0, PageWidth, PageHeight}, {20, 10, PdfWidth, PdfHeight}};
}

} // namespace vellora
