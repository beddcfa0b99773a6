// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "pdf/PdfArchive.h"
#include "pdf/PdfDocInfo.h"

namespace vellora {

// The XMP packet of an archive document: the information dictionary's values in
// their XMP properties (title, author, subject, keywords, creator tool, producer,
// creation date) and the identification of the level (pdfaid:part and
// pdfaid:conformance). Validators compare each property with its entry in the
// dictionary, so both are made from the same values. Text is UTF-8, as the
// document's values are, with the XML delimiters escaped.
std::string XmpPacket(const TPDFDocInfo& Info, TPDFArchiveLevel Level);

// The date as XMP writes it: "yyyy-mm-ddThh:nn:ss+hh:nn".
std::string XmpDate(const TPDFDateTime& Time);

} // namespace vellora
