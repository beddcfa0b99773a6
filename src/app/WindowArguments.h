// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vellora {

// Answers `vellora --help` and `vellora --version` (also -h) on Out before any window
// exists, so they work without a display. Returns the exit code when Arguments (with
// the program name first) ask for one of them, or nothing when the window should open.
std::optional<int> AnswerInformationArguments(const std::vector<std::string>& Arguments, std::ostream& Out);

} // namespace vellora
