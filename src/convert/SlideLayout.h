// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pdf/PdfPage.h"

namespace vellora {

// Columns and rows of slides on a landscape page for N slides per page; 0 x 0 for
// any N other than 1, 2, 3, 4, 6 or 9.
struct SlideGrid {
    int Columns = 0;
    int Rows = 0;
};
SlideGrid SlideGridFor(int N);

// The size of the exported slide pictures for N slides per page, in pixels and at
// the same time in points on the page; 0 x 0 for N outside the table.
void GetSlideImageSize(int N, int& W, int& H);

// The top-left corner, in page units, of cell Slot (1-based, row by row) of Page's
// grid for N slides of W x H per page; false for N outside the table.
bool SlideCellOrigin(const TPDFPage& Page, int Slot, int N, int W, int H, long double& X, long double& Y);

// Draws image Index, W x H points as exported, in cell Slot (1-based, row by row)
// of Page's grid for N slides per page, centred in equal gaps; the single column
// of N = 3 stands at a quarter of the free width instead. Draws nothing for N
// outside the table.
void PlaceSlide(TPDFPage& Page, int Index, int Slot, int N, int W, int H);

} // namespace vellora
