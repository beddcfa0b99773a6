// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image/Picture.h"

namespace vellora {

// Writes the picture as a baseline JPEG (colour: YCbCr, 4:2:0; gray: one component)
// at the given quality to an open file; Name only appears in error messages.
void EncodeJpeg(const Picture& Source, int Quality, std::FILE* Out, const std::string& Name);
// The same JPEG bytes, in memory.
std::vector<std::uint8_t> EncodeJpeg(const Picture& Source, int Quality, const std::string& Name);

} // namespace vellora
