// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// The desktop's "open" for a file or a web address, through xdg-open spawned with an
// argument list (never a shell). Verb "" and "open" mean the default action; Linux
// has no other verbs, so any other verb reports "no association" (31).
//
// The result follows the classic shell-execute convention callers rely on: a value
// above 32 is success; otherwise it is one of the failure codes below, and
// ShellOpenError() gives the text and caption of the error box to show for it.
//   0   the opener could not be started or failed for another reason
//   2   the file does not exist
//   3   the folder holding it does not exist
//   31  nothing can open it (no opener installed, or an unsupported verb)
//
// The call does not wait for a viewer: it waits briefly for xdg-open to report a
// quick failure, then leaves it running and reaps it in the background.
int ShellOpen(const std::string& Target, const std::string& Verb);

// The error box ShellOpen's caller shows for a failure code (never for success).
struct ShellOpenMessage {
    std::string Text;
    std::string Caption;
};
ShellOpenMessage ShellOpenError(int Code, const std::string& Target);

} // namespace vellora
