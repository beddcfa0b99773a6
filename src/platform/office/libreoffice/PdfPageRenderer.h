// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/image/Picture.h"
#include "platform/office/PageWords.h"
#include "platform/office/TextDocument.h"

namespace poppler {
class document;
}

namespace vellora {

// A PDF that cannot be read or a page area that cannot be rendered.
class PdfRenderError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// A rectangle on a page in points, measured from the page's top-left corner.
struct PageArea {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

struct PageSizePoints {
    double Width = 0;
    double Height = 0;
};

// Renders areas of the pages of one PDF file (the office's own export of a
// document) into bitmaps of an exact pixel size, scaling each axis on its own.
class PdfPageRenderer {
public:
    // Largest bitmap side we render; a page picture is never near it.
    static constexpr int MaxSide = MaxPagePictureSide;
    // Largest page side, in pixels, at the resolution an area is rendered with.
    static constexpr int MaxPageSide = 1000000;

    // Throws PdfRenderError when the file is missing, broken or encrypted.
    explicit PdfPageRenderer(const std::string& PdfPath);
    ~PdfPageRenderer();
    PdfPageRenderer(const PdfPageRenderer&) = delete;
    PdfPageRenderer& operator=(const PdfPageRenderer&) = delete;

    int PageCount() const;
    // Size of page Index (1-based) as displayed, in points.
    PageSizePoints PageSize(int Index) const;
    // Renders Area of page Index into a PixelWidth x PixelHeight bitmap. The area
    // may reach past the page's edges, which come out as blank paper; one that
    // misses the page altogether is refused. Messages name no file: the caller
    // knows whose pages these are.
    Picture Render(int Index, const PageArea& Area, int PixelWidth, int PixelHeight) const;
    // The words on page Index in reading order, boxes in points from the page's
    // top-left corner as displayed, with the page's size. Blank words are left out.
    PageWords Words(int Index) const;

private:
    void CheckIndex(int Index) const;

    std::string Path_;
    std::unique_ptr<poppler::document> Document_;
};

} // namespace vellora
