#include "cli/CliPrompt.h"

namespace vellora::cli {

bool CliPrompt::ConfirmBox(const std::string& Text, const std::string&) {
    if (Yes_) return true;
    Err_ << Text << "\n"
         << "Not done: answer with --yes to allow it.\n";
    return false;
}

void CliPrompt::ShowInformation(const std::string& Text) {
    Err_ << Text << "\n";
}

} // namespace vellora::cli
