#pragma once

#include <ostream>
#include <string>

#include "cli/FileCommand.h"

namespace vellora::cli {

// SOURCE with its extension changed to ".pdf" (appended when it has none), as the
// window proposes.
std::string DefaultTarget(const std::string& Source);

// Converts every source of Options with Command, one after another, each to its own
// target, and prints a summary when there were several. Each file's error goes to Err
// as the system's message and the loop goes on. A failed conversion leaves no target
// behind. Returns 0 when every file was converted, 1 otherwise.
int ConvertFiles(FileCommand& Command, const CommonOptions& Options, ConversionContext Context, std::ostream& Out,
                 std::ostream& Err);

} // namespace vellora::cli
