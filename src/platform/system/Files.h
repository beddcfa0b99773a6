// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// The whole content of a small file (a log, a pid file, a record), or nothing when
// it cannot be read. Not for user documents, whose readers report their errors.
std::string ReadWholeFile(const std::string& Path);

} // namespace vellora
