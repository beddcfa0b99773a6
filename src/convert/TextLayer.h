// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pdf/PdfPage.h"
#include "platform/office/PageWords.h"

namespace vellora {

// The face the searchable text layer asks for; characters it lacks come from the
// installed face that has them.
constexpr const char* TextLayerFont = "DejaVu Sans";

// A rectangle: on the office's page in points from its top-left corner, or on a
// PDF page in page units from its top-left corner.
struct LayerRect {
    long double X = 0;
    long double Y = 0;
    long double Width = 0;
    long double Height = 0;
};

// Where Box, on the office's page, lands on our page when the part Shown of the
// office's page is drawn at Placed: each axis scaled on its own. Words, links and
// bookmarks all go through it, so they stay over what the picture shows.
LayerRect PlaceOnPage(const LayerRect& Box, const LayerRect& Shown, const LayerRect& Placed);

// Writes Words invisibly over the picture of a page: Shown is the part of the
// office's page the picture shows, Placed where the picture is drawn on Page (the
// same numbers as the picture's), each axis scaled on its own as the picture is.
// Words whose middle lies outside Shown, or whose place falls off Page, are left
// out, as the picture does not show them. A word with a space after it is written
// with one, so that every way of extracting the text keeps the words apart.
void AddTextLayer(TPDFPage& Page, const PageWords& Words, const LayerRect& Shown, const LayerRect& Placed);

} // namespace vellora
