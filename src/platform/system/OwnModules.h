// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Parts of the programs that need big libraries (the office runtime, some picture
// formats) are modules of their own, loaded on first use, so that the programs
// start quickly for work that does not need them. A module does not carry the
// platform code it calls: it uses the loading program's, which the programs export
// for it (one registry of interrupt clean-ups, one set of error types).

// The address of Symbol in our module FileName (say "libvellora-office.so"): loaded
// from beside the installed programs, or from the build tree for a program run
// there; never through the environment, so nothing outside can put another module
// in its place. Modules stay loaded. Throws ESystemError with a sentence for the
// user when the module cannot be loaded or lacks Symbol.
void* OwnModuleSymbol(const std::string& FileName, const char* Symbol);

} // namespace vellora
