// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Questions and notices to the user. The window asks with message boxes; the
// command line answers from its flags and prints notices.
//
// Questions belong to CheckConversion, which runs on the thread that may ask the
// user (the window's GUI thread) before the conversion starts. PerformConversion may
// run on a worker thread and only gives notices there; the window's prompt for it
// queues them to the GUI thread and answers any question with Cancel, never waiting.
class IPrompt {
public:
    virtual ~IPrompt() = default;
    // OK/Cancel question, Cancel being the default; true only for OK.
    virtual bool ConfirmBox(const std::string& Text, const std::string& Caption) = 0;
    virtual void ShowInformation(const std::string& Text) = 0;
};

} // namespace vellora
