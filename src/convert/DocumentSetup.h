#pragma once

#include <string>

#include "convert/ConversionContext.h"
#include "pdf/PdfDocument.h"

namespace vellora {

// The set-up every picture and presentation PDF receives before its first page:
// file name, open-afterwards flag and Author from Context, no content compression,
// outlines page mode, single-page layout, "Impact" never embedded; then BeginDoc.
void PrepareDocument(TPDFDocument& Document, const std::string& TargetPath, const ConversionContext& Context);

// Makes Document open the finished file with the desktop's "open" and tell Prompt
// (when there is one) why that failed, as the shell's own error box would; the PDF
// itself stays valid.
void OpenWithShell(TPDFDocument& Document, IPrompt* Prompt);

// The Word set-up: the same without the open-afterwards flag (the Word driver sets
// it itself) and without an Author (Word outputs keep the document's default).
void PrepareWordDocument(TPDFDocument& Document, const std::string& TargetPath);

} // namespace vellora
