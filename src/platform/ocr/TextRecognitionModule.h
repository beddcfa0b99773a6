// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/ocr/TextRecognition.h"

namespace vellora {

// What the recognition module (platform/system/OwnModules.h) gives the programs.
using TextRecogniser = PageWords (*)(const Picture& Picture, const std::string& Languages, int DotsPerInch);

// The name under which the module exports its `const TextRecogniser`.
inline constexpr const char* TextRecogniserSymbol = "VelloraTextRecogniser";

} // namespace vellora
