// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora::cli {

// Whether Target already holds Source's PDF for a restarted run: it is a regular
// file (a link to one counts) whose modification time is later than Source's.
// Equal times, a missing or unreadable file, or anything but a regular file mean
// it is not, so the source is converted (and its own checks speak).
bool IsUpToDate(const std::string& Source, const std::string& Target);

} // namespace vellora::cli
