// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/Picture.h"

namespace vellora {

// The EXIF orientation (1 to 8) held in the payload of a JPEG APP1 segment ("Exif",
// two zero bytes, then the TIFF structure, as PNG, WebP and HEIF also carry it); 1
// (upright) when the segment is not EXIF, has no orientation or a value out of range.
int ReadExifOrientation(const std::uint8_t* Data, std::size_t Size);

// Whether the orientation turns the picture by a quarter, swapping width and height.
inline bool SwapsSides(int Orientation) {
    return Orientation >= 5 && Orientation <= 8;
}

// The picture as it is meant to be seen: turned and mirrored as the orientation says.
Picture ApplyOrientation(Picture Stored, int Orientation);

} // namespace vellora
