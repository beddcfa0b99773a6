// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliPrompt.h"

#include "cli/TerminalText.h"

namespace vellora::cli {

// Answers from the stored flag without reading any input; refused questions and plain information
// go to the error stream, their text passed through OneLine.
bool CliPrompt::ConfirmBox(const std::string& Text, const std::string&) {
    if (Yes_) return true;
    Err_ << OneLine(Text) << "\n"
         << "Not done: answer with --yes to allow it.\n";
    return false;
}

void CliPrompt::ShowInformation(const std::string& Text) {
    Err_ << OneLine(Text) << "\n";
}

} // namespace vellora::cli
