// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/TextLayer.h"

#include <cmath>

namespace vellora {

LayerRect PlaceOnPage(const LayerRect& Box, const LayerRect& Shown, const LayerRect& Placed) {
    const long double ScaleX = Placed.Width / Shown.Width;
    const long double ScaleY = Placed.Height / Shown.Height;
    return {Placed.X + (Box.X - Shown.X) * ScaleX, Placed.Y + (Box.Y - Shown.Y) * ScaleY, Box.Width * ScaleX,
            Box.Height * ScaleY};
}

namespace {

// When the export has a space after word I: how far, on our page, the next word on
// the same line starts after it (0 when it starts at once or not on this line), so
// that the layer keeps the space; -1 without a space.
long double GapAfter(const PageWords& Words, std::size_t I, const LayerRect& Shown, const LayerRect& Placed) {
    const TextWord& Word = Words.Words[I];
    if (!Word.SpaceAfter) return -1;
    if (I + 1 >= Words.Words.size()) return 0;
    const TextWord& Next = Words.Words[I + 1];
    const bool SameLine = std::abs(Next.Y - Word.Y) < Word.Height / 2 && Next.X >= Word.X + Word.Width;
    if (!SameLine) return 0;
    return (Next.X - Word.X - Word.Width) * Placed.Width / Shown.Width;
}

} // namespace

void AddTextLayer(TPDFPage& Page, const PageWords& Words, const LayerRect& Shown, const LayerRect& Placed) {
    if (Words.Words.empty() || !(Shown.Width > 0) || !(Shown.Height > 0) || !(Placed.Width > 0) || !(Placed.Height > 0))
        return;
    const long double PageWidth = Page.Width(), PageHeight = Page.Height();
    // Only the face matters: each word's size comes from its box.
    Page.SetFont(TextLayerFont, 0, 10);
    for (std::size_t I = 0; I < Words.Words.size(); ++I) {
        const TextWord& Word = Words.Words[I];
        const long double MidX = Word.X + Word.Width / 2, MidY = Word.Y + Word.Height / 2;
        if (MidX < Shown.X || MidY < Shown.Y || MidX > Shown.X + Shown.Width || MidY > Shown.Y + Shown.Height) continue;
        const auto [X, Y, Width, Height] = PlaceOnPage({Word.X, Word.Y, Word.Width, Word.Height}, Shown, Placed);
        const long double PlacedMidX = X + Width / 2, PlacedMidY = Y + Height / 2;
        if (PlacedMidX < 0 || PlacedMidY < 0 || PlacedMidX > PageWidth || PlacedMidY > PageHeight) continue;
        // Characters no installed face has are left out of the layer; the picture
        // still shows them, so there is nothing to tell the user.
        Page.AddInvisibleText(Word.Text, X, Y, Width, Height, GapAfter(Words, I, Shown, Placed));
    }
}

} // namespace vellora
