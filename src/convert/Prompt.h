#pragma once

#include <string>

namespace vellora {

// Questions and notices to the user. The window asks with message boxes; the
// command line answers from its flags and prints notices.
class IPrompt {
public:
    virtual ~IPrompt() = default;
    // OK/Cancel question, Cancel being the default; true only for OK.
    virtual bool ConfirmBox(const std::string& Text, const std::string& Caption) = 0;
    virtual void ShowInformation(const std::string& Text) = 0;
};

} // namespace vellora
