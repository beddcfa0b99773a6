// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/SlideLayout.h"

#include <algorithm>
#include <cmath>

namespace vellora {

// Works out where slide pictures stand on a page, from two fixed tables keyed by slides per page:
// the grid and the cell size. SlideCellOrigin turns a slot into a cell's corner, SlidePlacement
// centres the picture in that cell, and PlaceSlide draws it there. An N outside the tables gives a
// 0 x 0 grid, which ends this chain with false before anything is drawn.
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
    // Slots run left to right, then down: with N = 6 (2 columns), slot 3 gives column 1, row 2.
    const int Column = (Slot - 1) % Grid.Columns + 1;
    const int Row = (Slot - 1) / Grid.Columns + 1;
    // One more gap than columns: for N = 4 on a page 842 wide, (842 - 2 * 280) / 3 = 94, so column
    // 2 starts at 2 * 94 + 280 = 468.
    const long double GapX = (PW - Grid.Columns * W) / (Grid.Columns + 1);
    const long double GapY = (PH - Grid.Rows * H) / (Grid.Rows + 1);
    X = Column * GapX + (Column - 1) * W;
    Y = Row * GapY + (Row - 1) * H;
    if (N == 3) X = (PW - W) / 4;
    return true;
}

void SlidePictureSize(int W, int H, double SlideWidth, double SlideHeight, int& PictureW, int& PictureH) {
    PictureW = W;
    PictureH = H;
    if (!(SlideWidth > 0) || !(SlideHeight > 0) || W <= 0 || H <= 0) return;
    // Rounds to whole pixels, at least 1 and at most the cell: a 960 x 540 slide in a 280 x 210
    // cell gets 280 * 540 / 960 = 157.5, so a height of 158.
    const auto Side = [](double Length, int Cell) {
        return static_cast<int>(std::clamp(std::lround(Length), 1L, static_cast<long>(Cell)));
    };
    // Wider than the cell (or as wide): the full width, the height following.
    if (SlideWidth * H >= SlideHeight * W)
        PictureH = Side(W * SlideHeight / SlideWidth, H);
    else
        PictureW = Side(H * SlideWidth / SlideHeight, W);
}

bool SlidePlacement(const TPDFPage& Page, int Slot, int N, int W, int H, int PictureW, int PictureH,
                    LayerRect& Placed) {
    long double X = 0, Y = 0;
    if (!SlideCellOrigin(Page, Slot, N, W, H, X, Y)) return false;
    // A picture that fills its cell stands exactly at the cell's corner.
    Placed = {X + (W - PictureW) / 2.0L, Y + (H - PictureH) / 2.0L, static_cast<long double>(PictureW),
              static_cast<long double>(PictureH)};
    return true;
}

void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H, int PictureW, int PictureH) {
    LayerRect Placed;
    if (!SlidePlacement(Page, Slot, N, W, H, PictureW, PictureH, Placed)) return;
    Page.DrawImage(Index, Placed.X, Placed.Y, PictureW, PictureH, 0);
}

void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H) {
    PlaceSlide(Page, Index, Slot, N, W, H, W, H);
}

} // namespace vellora
