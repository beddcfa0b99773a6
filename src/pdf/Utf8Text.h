// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "platform/system/Text.h" // EncodeUtf8

namespace vellora {

// Text arrives as UTF-8 (typed in the window, given on the command line, stored in
// the settings file); the page's single-byte text is Windows-1252.

// The characters of UTF-8 text. A byte that does not begin a sequence (a stray
// continuation byte, a cut sequence) gives one '?' and decoding goes on with the
// next byte; a whole sequence that stands for no character (over-long, a
// surrogate, past U+10FFFF) gives one '?'.
std::u32string DecodeUtf8(std::string_view Text);

// Whether Windows-1252 holds every character of Text.
bool FitsWinAnsi(std::u32string_view Text);

// Text as Windows-1252 bytes; characters the code page lacks become '?'.
std::string ToWinAnsi(std::u32string_view Text);

} // namespace vellora
