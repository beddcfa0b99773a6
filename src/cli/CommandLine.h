#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/FileCommand.h"

namespace vellora::cli {

// Exit codes of vellora-convert.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1; // a file failed, or an existing target was not replaced
constexpr int kExitUsage = 2;   // the command line itself is wrong

// The whole program: parses Arguments (Arguments[0] is the program name), runs the
// chosen subcommand over its files, prints results on Out and messages on Err, and
// returns the exit code. Commands are the registered kinds (MakeFileCommands()).
int RunCommandLine(const std::vector<std::string>& Arguments, std::vector<std::unique_ptr<FileCommand>> Commands,
                   std::ostream& Out, std::ostream& Err);

} // namespace vellora::cli
