// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "convert/Prompt.h"

namespace vellora {

// The process checks the guard uses; tests put stand-ins here.
struct WordProcessOps {
    std::function<bool(const std::string&)> IsRunning;
    std::function<bool(const std::string&)> Kill;
};
WordProcessOps SystemWordProcessOps();

// Before a Word conversion: when a process named "winword.exe" runs, tells the user to
// save and close it, then, if it still runs, asks whether to end it. Returns false when
// the user declines (nothing is to be converted), true otherwise, after ending it on OK.
bool CheckWordNotRunning(IPrompt& Prompt, const WordProcessOps& Ops = SystemWordProcessOps());

} // namespace vellora
