#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "pdf/PdfArchive.h"

namespace vellora::cli {

// Adds --pdfa (an archive file, PDF/A-2b) and --pdfa=LEVEL (2b or 1b) to Subcommand;
// Level receives the level given, as typed, and stays empty without the flag.
void AddArchiveOption(CLI::App& Subcommand, std::string& Level);

// The writer's level for what --pdfa left in Level ("" is no archive file).
TPDFArchiveLevel ArchiveLevelOf(const std::string& Level);

} // namespace vellora::cli
