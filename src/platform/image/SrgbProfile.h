// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace vellora {

// Where Debian's icc-profiles-free puts its sRGB profile (ICC version 2).
inline constexpr const char* SrgbProfilePath = "/usr/share/color/icc/sRGB.icc";

// The bytes of the sRGB ICC profile at Path. Raises EPictureError naming the file
// and the package that brings it when it cannot be read or is no ICC profile.
std::vector<std::uint8_t> ReadSrgbProfile(const char* Path = SrgbProfilePath);

} // namespace vellora
