// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// The short version shown in the window title: the version's characters up to and
// including the one after the first '.', only its first character when it has no
// '.', empty for an empty version ("2.0.110.310" gives "2.0", "12" gives "1").
std::string ShortVersionText(const std::string& Version);

// The short version of a program file's version block. Linux programs carry no
// version resource: the running program's block is compiled in, and any other file
// has none, which yields an empty text (no error box).
std::string GetFileVersionText(const std::string& FileName);

// The full version of the compiled-in block ("2.0.110.310").
std::string ProgramFileVersion();

} // namespace vellora
