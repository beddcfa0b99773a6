// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/office/DocumentNavigation.h"
#include "platform/office/libreoffice/PdfPageRenderer.h"

namespace vellora {

// The links of every page and the outline of the PDF at PdfPath (the office's
// export), boxes and places measured as PdfPageRenderer measures words. Links that
// open a web or mail address or go to a page of the file are kept; others (files,
// scripts, other documents) and links to nowhere are left out, as are bookmarks
// to nowhere (their children move up a level). The outline is read at most
// MaxOutlineDepth levels deep and MaxOutlineEntries entries long, so a hostile file
// cannot make it explode. Throws PdfRenderError when the file cannot be read.
DocumentNavigation ReadPdfNavigation(const std::string& PdfPath);

constexpr int MaxOutlineDepth = 32;
constexpr int MaxOutlineEntries = 20000;

} // namespace vellora
