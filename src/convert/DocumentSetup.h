// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "pdf/PdfDocument.h"

namespace vellora {

// The time a conversion stamps into its PDF: now, or the moment SOURCE_DATE_EPOCH
// pins (read as UTC, to the second), so the same input gives the same bytes.
TPDFDateTime ConversionTime();

// A new document for one conversion: dated by Context's clock (ConversionTime unless
// given), and, when it is to be opened afterwards, opened with Context's opener (the
// desktop's "open" unless given), telling Context's prompt (when there is one) why
// that failed, as the shell's own error box would; the PDF itself stays valid.
std::unique_ptr<TPDFDocument> NewConversionDocument(const ConversionContext& Context);

// The set-up every picture and presentation PDF receives before its first page:
// file name, open-afterwards flag, Author and archive (PDF/A) level from Options, no
// content compression, outlines page mode, single-page layout, "Impact" never
// embedded; then BeginDoc.
void PrepareDocument(TPDFDocument& Document, const std::string& TargetPath, const ConversionOptions& Options);

// The Word set-up: the same without the open-afterwards flag (the Word driver sets
// it itself) and without an Author (Word outputs keep the document's default).
void PrepareWordDocument(TPDFDocument& Document, const std::string& TargetPath,
                         TPDFArchiveLevel Archive = TPDFArchiveLevel::None);

// Makes Document an archive file of Level, with the installed sRGB profile; nothing
// for None. Raises when the profile cannot be read.
void SetDocumentArchive(TPDFDocument& Document, TPDFArchiveLevel Level);

// The writer's level for the user's choice; Best tries PDF/A-2b first.
TPDFArchiveLevel ArchiveLevelOf(ArchiveChoice Choice);

} // namespace vellora
