// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace vellora {

// The time SOURCE_DATE_EPOCH gives (whole seconds since 1970, UTC), the
// reproducible-builds convention for "pretend it is this moment": set, the same
// input gives the same output bytes. Nothing when the variable is unset, empty or
// not a plain non-negative number.
std::optional<std::int64_t> SourceDateEpoch();

} // namespace vellora
