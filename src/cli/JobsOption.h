// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <CLI/CLI.hpp>

namespace vellora::cli {

// Adds -j/--jobs N (a whole number from 1 to MostJobs) to Subcommand; Jobs stays 0
// without it.
constexpr int MostJobs = 256;
void AddJobsOption(CLI::App& Subcommand, int& Jobs);

// How many conversions a batch runs at once without --jobs: one per processor the
// program may run on, and no more than fit into the physical memory when each takes
// PerJobBytes. At least one.
int JobsFor(unsigned Processors, std::uint64_t MemoryBytes, std::uint64_t PerJobBytes);

// The most a picture's conversion takes: pictures are read row by row, and those
// decoded whole are refused above 160 MB of working memory.
constexpr std::uint64_t PictureJobBytes = std::uint64_t{256} << 20;

// JobsFor this machine: the processors of this process's affinity mask, the
// physical memory, and per job the office's memory limit (VELLORA_OFFICE_MEMORY or
// its default) where the conversions need an office, PictureJobBytes where not.
int DefaultJobs(bool UsesOffice);

} // namespace vellora::cli
