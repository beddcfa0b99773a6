// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace vellora {

// Advance widths in 1/1000 em of the 14 standard fonts, indexed by the standard
// font index (0 Helvetica ... 13 ZapfDingbats) and the single-byte code.
// Generated from AFM metrics by tools/gen-standard-widths.py.
extern const std::uint16_t StandardWidths[14][256];

} // namespace vellora
