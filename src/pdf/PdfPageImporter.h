// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pdfread/PdfObjectSource.h"

namespace vellora {

class TPDFDocument;

// A page of another PDF file, written into ours as a Form XObject: what a page of
// ours needs to draw it.
struct TPDFForm {
    // The resource name, "Fm" and the object number, so it is unique in the document.
    std::string Name;
    int ObjNum = 0;
    // The area the page shows, in its own space: lower-left, upper-right.
    std::array<long double, 4> BBox{};
    // Clockwise turn the page is shown with: 0, 90, 180 or 270.
    int Rotate = 0;
    // The page's links to web addresses, in its own space; drawing the form adds them.
    std::vector<PdfSourceLink> Links;
    // The size it is shown at, in points, after its turn.
    long double ShownWidth() const { return Rotate % 180 == 0 ? BBox[2] - BBox[0] : BBox[3] - BBox[1]; }
    long double ShownHeight() const { return Rotate % 180 == 0 ? BBox[3] - BBox[1] : BBox[2] - BBox[0]; }
};

// Copies pages of Source into Document while it is being written. Each page
// becomes one Form XObject, written at once with every object it needs that is not
// in the file yet, under our numbers and in our syntax; streams keep their data and
// filters as they are. An object that several pages use (a font, a picture) is
// written once. Only numbers are kept between pages, so memory follows the largest
// page, not the file. Of the pages' annotations only links to web addresses are
// kept, as links of the pages that draw them.
class TPDFPageImporter {
public:
    TPDFPageImporter(TPDFDocument& Document, IPdfObjectSource& Source);

    // Writes page Index (1-based) of the source and everything it needs.
    TPDFForm ImportPage(int Index);

private:
    int Renumber(PdfObjectId Id);
    void WritePending();
    void WriteObject(PdfObjectId Id, int ObjNum);
    // Throws EPdfArchiveError when Value holds what the document's archive level forbids.
    void RefuseWhereTheLevelForbids(const PdfValue& Value) const;
    // The content of Page as one stream: the stored data and filters of a single
    // stream, or several joined (decoded, then deflated again).
    std::pair<std::string, std::vector<std::pair<std::string, PdfValue>>> PageContent(const PdfSourcePage& Page);

    TPDFDocument& Document_;
    IPdfObjectSource& Source_;
    std::map<PdfObjectId, int> Numbers_;
    std::vector<std::pair<PdfObjectId, int>> Pending_;
};

} // namespace vellora
