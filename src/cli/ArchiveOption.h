// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "convert/ConversionJob.h"

namespace vellora::cli {

// Adds --pdfa (an archive file, PDF/A-2b) and --pdfa=LEVEL (2b, 1b or best) to Subcommand;
// Level receives the level given, as typed, and stays empty without the flag.
void AddArchiveOption(CLI::App& Subcommand, std::string& Level);

// The choice --pdfa left in Level ("" is no archive file).
ArchiveChoice ArchiveChoiceOf(const std::string& Level);

} // namespace vellora::cli
