// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include "convert/Prompt.h"

namespace vellora::cli {

// Answers the conversion's questions from --yes instead of asking: OK with --yes,
// otherwise Cancel, after saying on the error stream what was not done.
class CliPrompt final : public IPrompt {
public:
    CliPrompt(bool Yes, std::ostream& Err) : Yes_(Yes), Err_(Err) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override;
    void ShowInformation(const std::string& Text) override;

private:
    bool Yes_;
    std::ostream& Err_;
};

} // namespace vellora::cli
