// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/image/Picture.h"

namespace vellora {

// Saves a Word page picture: as a 24-bit bitmap file when the upper-cased extension
// of FileName is ".BMP", otherwise as a baseline JPEG file at Quality (1..100).
// Throws EPictureError naming the file when it cannot be written.
void SaveWordPageImage(const Picture& Page, const std::string& FileName, int Quality);

} // namespace vellora
