// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SlideLayout.h"

namespace vellora {

SlideGrid SlideGridFor(int N) {
    switch (N) {
    case 1: return {1, 1};
    case 2: return {1, 2};
    case 3: return {1, 3};
    case 4: return {2, 2};
    case 6: return {2, 3};
    case 9: return {3, 3};
    default: return {0, 0};
    }
}

void GetSlideImageSize(int N, int& W, int& H) {
    switch (N) {
    case 1:
        W = 720;
        H = 540;
        break;
    case 2:
    case 4:
        W = 280;
        H = 210;
        break;
    case 3:
    case 6:
    case 9:
        W = 220;
        H = 165;
        break;
    default:
        W = 0;
        H = 0;
        break;
    }
}

bool SlideCellOrigin(const TPDFPage& Page, int Slot, int N, int W, int H, long double& X, long double& Y) {
    const SlideGrid Grid = SlideGridFor(N);
    if (Grid.Columns == 0) return false;
    const long double PW = Page.Width();
    const long double PH = Page.Height();
    const int Column = (Slot - 1) % Grid.Columns + 1;
    const int Row = (Slot - 1) / Grid.Columns + 1;
    const long double GapX = (PW - Grid.Columns * W) / (Grid.Columns + 1);
    const long double GapY = (PH - Grid.Rows * H) / (Grid.Rows + 1);
    X = Column * GapX + (Column - 1) * W;
    Y = Row * GapY + (Row - 1) * H;
    if (N == 3) X = (PW - W) / 4;
    return true;
}

void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H) {
    long double X = 0, Y = 0;
    if (!SlideCellOrigin(Page, Slot, N, W, H, X, Y)) return;
    Page.DrawImage(Index, X, Y, W, H, 0);
}

} // namespace vellora
