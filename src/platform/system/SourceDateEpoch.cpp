// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/SourceDateEpoch.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace vellora {

// Reads the variable with from_chars, which takes no leading space or plus sign, and requires the
// whole text to be used up, so "12x" and an overflowing number both give nothing.
std::optional<std::int64_t> SourceDateEpoch() {
    const char* Text = std::getenv("SOURCE_DATE_EPOCH");
    if (!Text || !*Text) return std::nullopt;
    const std::string_view View(Text);
    std::int64_t Seconds = 0;
    const auto [End, Error] = std::from_chars(View.data(), View.data() + View.size(), Seconds);
    if (Error != std::errc() || End != View.data() + View.size() || Seconds < 0) return std::nullopt;
    return Seconds;
}

} // namespace vellora
