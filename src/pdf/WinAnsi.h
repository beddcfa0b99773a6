#pragma once

#include <cstdint>

namespace vellora {

// Windows-1252 byte to code point. The five bytes the code page leaves
// unassigned (129, 141, 143, 144, 157) map to themselves.
std::uint16_t WinAnsiToUnicode(std::uint8_t B);

// Code point to Windows-1252 byte, or 0 when the code page has none.
// The Latin-1 range stops at U+00FE: U+00FF gives 0, as the fonts written by
// this program have always had it.
std::uint8_t UnicodeToWinAnsi(std::uint16_t W);

} // namespace vellora
