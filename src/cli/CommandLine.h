// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/FileCommand.h"

namespace vellora::cli {

// Exit codes of vellora-convert.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1; // a file failed, or an existing target was not replaced
constexpr int ExitUsage = 2;   // the command line itself is wrong

// The whole program: parses Arguments (Arguments[0] is the program name), runs the
// chosen subcommand over its files, prints results on Out and messages on Err, and
// returns the exit code. Commands are the registered kinds (MakeFileCommands()).
int RunCommandLine(const std::vector<std::string>& Arguments, std::vector<std::unique_ptr<FileCommand>> Commands,
                   std::ostream& Out, std::ostream& Err);

} // namespace vellora::cli
