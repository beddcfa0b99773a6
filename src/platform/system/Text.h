// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Text with its ASCII letters upper-cased and every other byte left as it is, the
// way file names and extensions are compared without regard to case.
std::string UpperAscii(std::string Text);

} // namespace vellora
