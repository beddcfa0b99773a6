// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "convert/ConvertErrors.h"
#include "convert/Prompt.h"

namespace vellora {

// The checks run before each conversion, on the paths exactly as typed (no trimming).
// In order: the source is not empty and names an existing regular file (looked at,
// never opened, so a pipe cannot block); the target is not empty; an existing target
// must be a regular file other than the source, is replaced only when Prompt's
// question is answered OK, and must be replaceable (a new file can take its place).
// Nothing is deleted here: the old target goes only when the new PDF, written
// beside it, takes its place.
//
// Returns true when the conversion may run, false when the user declined to replace
// the target (nothing happens then); throws EInputError with the kind's message
// otherwise.
bool ValidateWordInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);
bool ValidatePPTInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);
bool ValidatePictureInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);

// The kind's sentence for an existing Target that cannot be removed, followed by the
// system's reason for SystemError (an errno): what the check says, and what the
// conversion says when the finished PDF could not take the old file's place after all.
std::string WordCannotRemove(const std::string& Target, int SystemError);
std::string PPTCannotRemove(const std::string& Target, int SystemError);
std::string PictureCannotRemove(const std::string& Target, int SystemError);

} // namespace vellora
