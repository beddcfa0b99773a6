// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "convert/TextLayer.h"
#include "pdf/PdfDocument.h"
#include "platform/office/DocumentNavigation.h"

namespace vellora {

// Where one page of the office's export went in our document: onto page PdfPage
// (0-based; -1 when it was not converted), its part Shown drawn at Placed, as the
// text layer takes them.
struct ExportPagePlacement {
    int PdfPage = -1;
    LayerRect Shown;
    LayerRect Placed;
};

// Entry N-1 for page N of the export; pages past the end were not converted.
using ExportPlacements = std::vector<ExportPagePlacement>;

// Adds the export's links to our pages, each over the words it covers on the office's
// page, through the text layer's transform: web and mail addresses open, links into
// the document go to the place their target was drawn. A link whose middle the
// picture does not show, or that goes to a page not converted, is left out. Then
// adds the outline as our bookmarks, nesting kept; a bookmark to a page not
// converted is left out and its children move up. Call it once all pages are drawn.
void AddNavigation(TPDFDocument& Document, const DocumentNavigation& Navigation, const ExportPlacements& Placements);

} // namespace vellora
