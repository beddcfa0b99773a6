// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/LinkLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vellora {

namespace {

// Page's placement when it was drawn on one of our PdfPages pages.
const ExportPagePlacement* PlacementOf(const ExportPlacements& Placements, int Page, int PdfPages) {
    // Page counts from 1. Page 0 has to be refused by the first test: it would pass the size test
    // and then index far outside the vector.
    if (Page < 1 || static_cast<std::size_t>(Page) > Placements.size()) return nullptr;
    const ExportPagePlacement& P = Placements[static_cast<std::size_t>(Page - 1)];
    // A default entry fails here through its PdfPage of -1.
    const bool Drawn = P.PdfPage >= 0 && P.PdfPage < PdfPages && P.Shown.Width > 0 && P.Shown.Height > 0 &&
                       P.Placed.Width > 0 && P.Placed.Height > 0;
    return Drawn ? &P : nullptr;
}

// Where the window opens for Target: the placed picture's top for a whole page, else
// the target line mapped into the picture (never above it, so an n-up cell shows).
std::optional<TPDFDestination> DestinationOf(const ExportPlacements& Placements, const ExportPlace& Target,
                                             TPDFDocument& Document) {
    const ExportPagePlacement* P = PlacementOf(Placements, Target.Page, Document.Pages().Count());
    if (!P) return std::nullopt;
    // Only the height matters, so the line is mapped as a rectangle without size. If the picture
    // is placed at 20 and a line above the shown part maps to 5, the window opens at 20.
    const long double Top = Target.Top ? PlaceOnPage({0, *Target.Top, 0, 0}, P->Shown, P->Placed).Y : P->Placed.Y;
    return TPDFDestination{P->PdfPage, std::max<long double>(Top, P->Placed.Y)};
}

std::vector<TPDFOutlineItem> Bookmarks(const std::vector<OutlineEntry>& Entries, const ExportPlacements& Placements,
                                       TPDFDocument& Document) {
    std::vector<TPDFOutlineItem> Out;
    for (const OutlineEntry& Entry : Entries) {
        // Children are built before their parent is judged, since they are needed either way:
        // nested under it, or put in its place at this level. A dropped chapter with two kept
        // sections thus leaves both sections where the chapter stood, in order.
        std::vector<TPDFOutlineItem> Kids = Bookmarks(Entry.Children, Placements, Document);
        const std::optional<TPDFDestination> Place = DestinationOf(Placements, Entry.Target, Document);
        if (!Place) {
            for (TPDFOutlineItem& Kid : Kids) Out.push_back(std::move(Kid));
            continue;
        }
        Out.push_back({Entry.Title, *Place, std::move(Kids)});
    }
    return Out;
}

int Edge(long double Value) {
    return static_cast<int>(std::lround(Value));
}

} // namespace

void AddNavigation(TPDFDocument& Document, const DocumentNavigation& Navigation, const ExportPlacements& Placements) {
    const int PdfPages = Document.Pages().Count();
    for (std::size_t I = 0; I < Navigation.Links.size(); ++I) {
        // Links[I] belongs to export page I + 1.
        const ExportPagePlacement* P = PlacementOf(Placements, static_cast<int>(I) + 1, PdfPages);
        if (!P) continue;
        TPDFPage& Page = *Document.Pages().Items(P->PdfPage);
        for (const PageLink& Link : Navigation.Links[I]) {
            // With a shown part from 0 to 100, a link from 80 to 110 has its middle at 95 and is
            // kept whole, not clipped; one from 90 to 120 has it at 105 and is skipped. A middle
            // exactly on the border counts as shown.
            const long double MidX = Link.X + Link.Width / 2, MidY = Link.Y + Link.Height / 2;
            if (MidX < P->Shown.X || MidY < P->Shown.Y || MidX > P->Shown.X + P->Shown.Width ||
                MidY > P->Shown.Y + P->Shown.Height)
                continue;
            const LayerRect R = PlaceOnPage({Link.X, Link.Y, Link.Width, Link.Height}, P->Shown, P->Placed);
            // The far edges are rounded as sums, not as rounded sizes: 10.4 plus a width of 10.4
            // ends at 21, not 20, so links that touch still share an edge.
            const TRect Box{Edge(R.X), Edge(R.Y), Edge(R.X + R.Width), Edge(R.Y + R.Height)};
            // An address takes precedence over a target in the document.
            if (!Link.Uri.empty()) {
                Page.AddURLLink(Box, Link.Uri);
            } else if (const auto Place = DestinationOf(Placements, Link.Target, Document)) {
                Page.AddGoToLink(Box, *Place);
            }
        }
    }
    std::vector<TPDFOutlineItem> Items = Bookmarks(Navigation.Outline, Placements, Document);
    // Appended after the bookmarks already there, so a second call would add them all again.
    for (TPDFOutlineItem& Item : Items) Document.Outline().Items().push_back(std::move(Item));
}

} // namespace vellora
