// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace vellora {

// Windows-1252 byte to code point. The five bytes the code page leaves
// unassigned (129, 141, 143, 144, 157) map to themselves.
std::uint16_t WinAnsiToUnicode(std::uint8_t B);

// Code point to Windows-1252 byte, or 0 when the code page has none.
std::uint8_t UnicodeToWinAnsi(std::uint16_t W);

} // namespace vellora
