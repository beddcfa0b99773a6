// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"

namespace vellora {

// Vector pages: instead of pictures of the pages, the office's own PDF export of
// the document, each of its pages drawn as a Form XObject of ours where the
// picture would be, the watermark over it. Sharp at any zoom and small; the words
// are real text, so no text layer is added.

// The JPEG quality the office's export gives photographs for the converter's
// Quality: none (the office's own default) for the default a user never touched,
// else Quality itself.
std::optional<int> ExportPhotoQuality(int Quality);

// A Word document: every page of the export on a PDF page of its own size, placed
// as the office laid it out. Uses Context.Office, which must be set.
void ConvertWordAsVector(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context);

// A presentation: N slides to a landscape A4 page in the grid the picture pages
// use, each slide as large as its cell allows with its proportions kept, centred
// in the cell (N from Options.SlidesPerPage). Uses Context.Office, which must be set.
void ConvertPresentationAsVector(const std::string& Source, const std::string& TargetPath,
                                 const ConversionOptions& Options, ConversionContext& Context);

} // namespace vellora
