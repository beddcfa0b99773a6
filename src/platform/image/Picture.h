// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/PlatformError.h"

namespace vellora {

// A decoded picture: 8-bit samples, rows top to bottom, no padding. Channels is 3
// (red, green, blue) or 1 (gray); Rgb holds Width × Height × Channels samples.
struct Picture {
    int Width = 0;
    int Height = 0;
    int Channels = 3;
    std::vector<std::uint8_t> Rgb;
};

// A picture file that cannot be read or written; the message names the file.
class EPictureError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

} // namespace vellora
