// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/TextLayer.h"
#include "pdf/PdfPage.h"

namespace vellora {

// Columns and rows of slides on a landscape page for N slides per page; 0 x 0 for
// any N other than 1, 2, 3, 4, 6 or 9.
struct SlideGrid {
    int Columns = 0;
    int Rows = 0;
};
SlideGrid SlideGridFor(int N);

// The size of a grid cell for N slides per page, in points; 0 x 0 for N outside
// the table. A 4:3 slide's picture fills it, at one pixel per point.
void GetSlideImageSize(int N, int& W, int& H);

// The size, in pixels and at the same time in points on the page, of the picture
// of a slide of SlideWidth x SlideHeight in a W x H cell: as wide as the cell or
// as high, whichever the slide's proportions allow, the other side following
// them. A 4:3 slide's picture is the whole cell.
void SlidePictureSize(int W, int H, double SlideWidth, double SlideHeight, int& PictureW, int& PictureH);

// The top-left corner, in page units, of cell Slot (1-based, row by row) of Page's
// grid for N slides of W x H per page; false for N outside the table.
bool SlideCellOrigin(const TPDFPage& Page, int Slot, int N, int W, int H, long double& X, long double& Y);

// Where a slide picture of PictureW x PictureH points stands in cell Slot of
// Page's grid of W x H cells: centred in the cell. Whatever is drawn over the
// slide (its words, its links) maps the whole slide onto this rectangle. False
// for N outside the table.
bool SlidePlacement(const TPDFPage& Page, int Slot, int N, int W, int H, int PictureW, int PictureH, LayerRect& Placed);

// Draws image Index, PictureW x PictureH points as exported, centred in cell Slot
// (1-based, row by row) of Page's grid of W x H cells for N slides per page, the
// cells centred in equal gaps; the single column of N = 3 stands at a quarter of
// the free width instead. Draws nothing for N outside the table.
void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H, int PictureW, int PictureH);
// The same for a picture that fills its cell.
void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H);

} // namespace vellora
