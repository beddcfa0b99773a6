// SPDX-License-Identifier: GPL-3.0-or-later
// Where the clipboard method puts a whole Word page: its text area exactly where
// Word's text-area picture would stand, the rest of the page around it at the same
// scale, cut to the PDF page.
#include <algorithm>

#include <gtest/gtest.h>

#include "convert/WordPagePlacement.h"

namespace vellora {
namespace {

// Maps a point of the office's page through Placement, as the picture, its words
// and links are mapped.
std::pair<long double, long double> Map(const PagePlacement& P, long double X, long double Y) {
    return {P.Placed.X + (X - P.Shown.X) * P.Placed.Width / P.Shown.Width,
            P.Placed.Y + (Y - P.Shown.Y) * P.Placed.Height / P.Shown.Height};
}

TEST(WordPagePlacementTest, TheTextAreaLandsWhereWordsPictureWouldAndThePageIsCutToThePdfPage) {
    struct Case {
        const char* Name;
        TextPageSetup Setup;
        int TW, DH;
        long double PdfWidth, PdfHeight;
        // What of the office's page is shown (its right and bottom edges in points),
        // and where that lands on the PDF page (its left and top edges).
        long double ShownRight, ShownBottom, PlacedLeft, PlacedTop;
    };
    const Case Cases[] = {
        // The whole page fits, a hair smaller than itself.
        {"A4, 72-point margins",
         {595.3f, 841.9f, 72, 72, 72, 72, false},
         451,
         697,
         595,
         842,
         595.3L,
         841.9L,
         0.0318L,
         0.0634L},
        {"landscape A4", {841.9f, 595.3f, 72, 72, 72, 72, true}, 697, 451, 842, 595, 841.9L, 595.3L, 0.0634L, 0.0318L},
        // Letter is wider than A4: its right edge falls off the PDF page.
        {"Letter on A4", {612, 792, 72, 72, 72, 72, false}, 468, 648, 595, 842, 595.0L, 792, 0, 0},
        // A page bigger than A4 every way, with narrow margins, is cut on both sides.
        {"A3 on A4", {841.9f, 1190.6f, 10, 10, 10, 10, false}, 821, 1170, 595, 842, 595.0L, 842.0L, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const PagePlacement P = ClipboardPagePlacement(C.Setup, C.TW, C.DH, C.PdfWidth, C.PdfHeight);
        // The text area's corners land at (L - 20, T - 20) and TW + 40 x DH + 40 further.
        const float TextRight = C.Setup.PageWidth - C.Setup.RightMargin + TextAreaBand;
        const float TextBottom = C.Setup.PageHeight - C.Setup.BottomMargin + TextAreaBand;
        const auto [X0, Y0] = Map(P, C.Setup.LeftMargin - TextAreaBand, C.Setup.TopMargin - TextAreaBand);
        const auto [X1, Y1] = Map(P, TextRight, TextBottom);
        EXPECT_NEAR(X0, C.Setup.LeftMargin - 20, 1e-6);
        EXPECT_NEAR(Y0, C.Setup.TopMargin - 20, 1e-6);
        EXPECT_NEAR(X1, C.Setup.LeftMargin - 20 + C.TW + 40, 1e-6);
        EXPECT_NEAR(Y1, C.Setup.TopMargin - 20 + C.DH + 40, 1e-6);
        // Shown from the page's corner, or from where the PDF page begins when the
        // corner lands off it, as far as the PDF page reaches.
        const auto [CornerX, CornerY] = Map(P, 0, 0);
        EXPECT_NEAR(P.Placed.X, std::max(CornerX, 0.0L), 1e-9);
        EXPECT_NEAR(P.Placed.Y, std::max(CornerY, 0.0L), 1e-9);
        const auto [Right, Bottom] = Map(P, P.Shown.X + P.Shown.Width, P.Shown.Y + P.Shown.Height);
        EXPECT_LE(Right, C.PdfWidth + 1e-9);
        EXPECT_LE(Bottom, C.PdfHeight + 1e-9);
        EXPECT_NEAR(P.Placed.X, C.PlacedLeft, 1e-4);
        EXPECT_NEAR(P.Placed.Y, C.PlacedTop, 1e-4);
        if (C.ShownRight < C.Setup.PageWidth - 0.01)
            EXPECT_NEAR(Right, C.PdfWidth, 1e-6);
        else
            EXPECT_NEAR(P.Shown.Width, C.ShownRight, 1e-4);
        if (C.ShownBottom < C.Setup.PageHeight - 0.01)
            EXPECT_NEAR(Bottom, C.PdfHeight, 1e-6);
        else
            EXPECT_NEAR(P.Shown.Height, C.ShownBottom, 1e-4);
    }
}

// The picture keeps the density of Word's text-area picture; nothing shown gives
// nothing to picture.
TEST(WordPagePlacementTest, PixelsFollowTheTextAreaPicturesDensity) {
    const TextPageSetup A4{595.3f, 841.9f, 72, 72, 72, 72, false};
    const PagePlacement P = ClipboardPagePlacement(A4, 451, 697, 595, 842);
    int W = 0, H = 0;
    PlacementPixels(P, 451, 697, 481, 744, W, H);
    EXPECT_EQ(std::make_pair(W, H), std::make_pair(583, 849));

    // Margins that leave no text area.
    const TextPageSetup Off{595.3f, 841.9f, 400, 72, 400, 72, false};
    const PagePlacement None = ClipboardPagePlacement(Off, 1, 697, 595, 842);
    EXPECT_EQ(None.Placed.Width, 0);
    EXPECT_EQ(None.Shown.Width, 0);
}

} // namespace
} // namespace vellora
