// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vellora {

// Text with its ASCII letters upper-cased and every other byte left as it is, the
// way file names and extensions are compared without regard to case.
std::string UpperAscii(std::string Text);

// UTF-8 for characters; a value that is no character (a surrogate, past
// U+10FFFF) gives U+FFFD.
std::string EncodeUtf8(std::u32string_view Text);

} // namespace vellora
