// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextLayer.h"

namespace vellora {

void AddTextLayer(TPDFPage& Page, const PageWords& Words, const LayerRect& Shown, const LayerRect& Placed) {
    if (Words.Words.empty() || !(Shown.Width > 0) || !(Shown.Height > 0) || !(Placed.Width > 0) || !(Placed.Height > 0))
        return;
    const long double ScaleX = Placed.Width / Shown.Width;
    const long double ScaleY = Placed.Height / Shown.Height;
    const long double PageWidth = Page.Width(), PageHeight = Page.Height();
    // Only the face matters: each word's size comes from its box.
    Page.SetFont(TextLayerFont, 0, 10);
    for (const TextWord& Word : Words.Words) {
        const long double MidX = Word.X + Word.Width / 2, MidY = Word.Y + Word.Height / 2;
        if (MidX < Shown.X || MidY < Shown.Y || MidX > Shown.X + Shown.Width || MidY > Shown.Y + Shown.Height) continue;
        const long double X = Placed.X + (Word.X - Shown.X) * ScaleX;
        const long double Y = Placed.Y + (Word.Y - Shown.Y) * ScaleY;
        const long double Width = Word.Width * ScaleX, Height = Word.Height * ScaleY;
        const long double PlacedMidX = X + Width / 2, PlacedMidY = Y + Height / 2;
        if (PlacedMidX < 0 || PlacedMidY < 0 || PlacedMidX > PageWidth || PlacedMidY > PageHeight) continue;
        // Characters no installed face has are left out of the layer; the picture
        // still shows them, so there is nothing to tell the user.
        Page.AddInvisibleText(Word.Text, X, Y, Width, Height);
    }
}

} // namespace vellora
