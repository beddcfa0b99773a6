// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellora {

// A place in the office's export: page Page (1-based), with Top points below its top
// edge at the top of the window, or the whole page when Top is absent.
struct ExportPlace {
    int Page = 0;
    std::optional<double> Top;
};

// A link on a page of the export: its box in points from the page's top-left corner
// as displayed (as words are measured), and either the address it opens (a web or
// mail address) or, with an empty Uri, the place in the document it goes to.
struct PageLink {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    std::string Uri;
    ExportPlace Target;
};

// One bookmark of the export's outline, UTF-8 title, with those nested under it.
struct OutlineEntry {
    std::string Title;
    ExportPlace Target;
    std::vector<OutlineEntry> Children;
};

// A page's size in points as displayed.
struct ExportPageSize {
    double Width = 0;
    double Height = 0;
};

// How a reader moves through the office's export: the size and the links of each
// page (entry 0 for page 1) and the outline. Empty when the office gives nothing.
struct DocumentNavigation {
    std::vector<ExportPageSize> PageSizes;
    std::vector<std::vector<PageLink>> Links;
    std::vector<OutlineEntry> Outline;
};

} // namespace vellora
