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
// program may run on, and where each needs an office, no more offices than fit into
// the physical memory when each takes its whole memory limit. At least one.
int JobsFor(unsigned Processors, std::uint64_t MemoryBytes, std::uint64_t OfficeLimitBytes, bool UsesOffice);

// JobsFor this machine: the processors of this process's affinity mask, the
// physical memory, and the office's memory limit (VELLORA_OFFICE_MEMORY or its
// default).
int DefaultJobs(bool UsesOffice);

} // namespace vellora::cli
