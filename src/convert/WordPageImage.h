#pragma once

#include <string>

#include "platform/office/PdfPageRenderer.h"

namespace vellora {

// Saves a Word page picture: as a 24-bit bitmap file when the upper-cased extension
// of FileName is ".BMP", otherwise as a baseline JPEG file at Quality (1..100).
// Throws std::runtime_error naming the file when it cannot be written.
void SaveWordPageImage(const RgbBitmap& Picture, const std::string& FileName, int Quality);

} // namespace vellora
