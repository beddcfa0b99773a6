#pragma once

#include <string>

#include "convert/ConvertErrors.h"
#include "convert/Prompt.h"

namespace vellora {

// The checks run before each conversion, on the paths exactly as typed (no trimming).
// In order: the source is not empty and names an existing file; the target is not
// empty and is not the source file itself; an existing target is replaced only when
// Prompt's question is answered OK, and is deleted right away.
//
// Returns true when the conversion may run, false when the user declined to replace
// the target (nothing happens then); throws EInputError with the kind's message
// otherwise.
bool ValidateWordInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);
bool ValidatePPTInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);
bool ValidatePictureInput(const std::string& Source, const std::string& Target, IPrompt& Prompt);

} // namespace vellora
