// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/image/Picture.h"
#include "platform/office/DocumentNavigation.h"
#include "platform/office/PageWords.h"
#include "platform/system/PlatformError.h"

namespace vellora {

// The largest side, in pixels, of a page picture the office gives.
constexpr int MaxPagePictureSide = 20000;

// The band, in points, that a text-area picture shows around the text area on
// every side; a page's picture is placed that much above and left of its margins.
constexpr float TextAreaBand = 20;

// One page's set-up in points. The margins are those of a Word page: the text
// area inside them excludes the header and the footer.
struct TextPageSetup {
    float PageWidth = 0;
    float PageHeight = 0;
    float LeftMargin = 0;
    float TopMargin = 0;
    float RightMargin = 0;
    float BottomMargin = 0;
    bool Landscape = false;
};

// The pictures and words of an open text document's pages, for a thread of work
// beside the one that holds the document: each renderer reads the office's export
// on its own, so several can render at once, each used by one thread at a time.
// A renderer must not outlive its document. Calls are as ITextDocument's.
class ITextPageRenderer {
public:
    virtual ~ITextPageRenderer() = default;
    virtual Picture PagePicture(int Index, int Width, int Height) = 0;
    virtual Picture AreaPicture(int Index, double X, double Y, double AreaWidth, double AreaHeight, int Width,
                                int Height) = 0;
    virtual PageWords Words(int Index) = 0;
};

// One open text document (a Word document), laid out by the office. The source
// file is opened read-only and never modified. Pages are numbered from 1.
class ITextDocument {
public:
    virtual ~ITextDocument() = default;
    virtual int PageCount() = 0;
    // Set-up of page Index as laid out: its own size, and the margins of the page
    // style that applies to it. A blank page the layout inserts (so that a section
    // starts on an odd page, say) has the size it was given and the margins of the
    // page after it when that has the same size, else none.
    virtual TextPageSetup PageSetup(int Index) = 0;
    // Page Index's text area (inside its margins) with a band of TextAreaBand
    // points around it on every side, as exactly Width x Height pixels (each side
    // 1..MaxPagePictureSide), each axis scaled on its own. Where the band reaches
    // past the page's edge the picture is blank, so the text area always lies
    // TextAreaBand points in from the picture's edges.
    virtual Picture TextAreaPicture(int Index, int Width, int Height) = 0;
    // The whole of page Index as exactly Width x Height pixels.
    virtual Picture PagePicture(int Index, int Width, int Height) = 0;
    // The part of page Index from (X, Y), AreaWidth x AreaHeight points large, as
    // exactly Width x Height pixels (each side 1..MaxPagePictureSide), each axis
    // scaled on its own; what lies past the page's edges is blank.
    virtual Picture AreaPicture(int Index, double X, double Y, double AreaWidth, double AreaHeight, int Width,
                                int Height) = 0;
    // The words of page Index with their boxes on the page as laid out, the page
    // size being that of the page the pictures show. Stand-ins that lay out no
    // text give none.
    virtual PageWords Words(int /*Index*/) { return {}; }
    // A renderer for another thread (see ITextPageRenderer); none when the pages
    // can be pictured only through the document itself, one at a time, as with
    // stand-ins.
    virtual std::unique_ptr<ITextPageRenderer> PageRenderer() { return nullptr; }
    // The links of every page and the outline the office makes of the headings, with
    // boxes and places on the pages as laid out. Stand-ins give none.
    virtual DocumentNavigation Navigation() { return {}; }
    // The office's own PDF export of the whole document, one page per laid-out
    // page, as a file in the office's private folder that lives until Close. With
    // PhotoQuality (1..100) its photographs are JPEG at that quality, else at the
    // office's default. Throws OfficeError when the office fails; stand-ins that
    // make no export refuse.
    virtual std::string PdfExport(std::optional<int> /*PhotoQuality*/) {
        throw EPlatformError("This office bridge makes no PDF export of text documents");
    }
    // Closes without saving; also done by the destructor when not called.
    virtual void Close() = 0;
};

} // namespace vellora
