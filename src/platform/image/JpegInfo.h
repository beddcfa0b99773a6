// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image/Picture.h"

namespace vellora {

// Data that is not a readable JPEG picture; the message names the source.
class EJpegError : public EPictureError {
public:
    using EPictureError::EPictureError;
};

// What a PDF image object needs to know about JPEG data, read from its header only
// (the picture is never decoded).
struct JpegInfo {
    int Width = 0;
    int Height = 0;
    int Components = 0; // 1 gray, 3 colour, 4 CMYK or YCCK
    bool Progressive = false;
    bool AdobeMarker = false; // an APP14 "Adobe" segment is present
    int AdobeTransform = 0;   // its colour transform (0 none, 1 YCbCr, 2 YCCK)
};

// Reads the header of the JPEG data in [Data, Data + Size). SourceName only appears
// in error messages. Raises EJpegError for empty data, data that is not JPEG, a
// header cut short, data that ends before its end-of-image marker, and pictures a PDF reader could not show (component
// counts other than 1, 3 or 4).
JpegInfo ReadJpegInfo(const std::uint8_t* Data, std::size_t Size, const std::string& SourceName);

} // namespace vellora
