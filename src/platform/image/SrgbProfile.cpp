// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/SrgbProfile.h"

#include <string>

#include "platform/image/Picture.h"
#include "platform/system/Files.h"

namespace vellora {

std::vector<std::uint8_t> ReadSrgbProfile(const char* Path) {
    const std::string Bytes = ReadWholeFile(Path);
    // An ICC profile's header is 128 bytes and carries "acsp" at byte 36.
    if (Bytes.size() < 128 || Bytes.compare(36, 4, "acsp") != 0)
        throw EPictureError(std::string("The sRGB colour profile ") + Path +
                            " that a PDF/A file embeds cannot be read; it comes with the package icc-profiles-free");
    return {Bytes.begin(), Bytes.end()};
}

} // namespace vellora
