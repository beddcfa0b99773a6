// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobsOption.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/office/OfficeBridge.h"
#include "platform/system/ProcessorCores.h"

namespace vellora::cli {

// Checks the count of files converted at once and works out a default for it. The option's check
// turns bad text into an error message during parsing, while DefaultJobs gathers processors,
// memory and the cost of one job and leaves the arithmetic to JobsFor. Both ways end within 1 to
// MostJobs.
void AddJobsOption(CLI::App& Subcommand, int& Jobs) {
    Subcommand
        .add_option("-j,--jobs", Jobs,
                    "Convert up to N files at once, each Word document or presentation in an office of its own "
                    "(default: one per processor, at most as many as fit into the memory, an office taking its "
                    "memory limit)")
        ->option_text("N")
        ->check(CLI::Validator(
            [](std::string& Value) {
                const std::string Said =
                    "the number of files at once must be a whole number from 1 to " + std::to_string(MostJobs);
                // At most three digits get through, so std::stoi cannot overflow or throw. "+5"
                // and "2.5" fail here; "0" and "300" pass and are refused by the range test below.
                if (Value.empty() || Value.size() > 3 || !std::all_of(Value.begin(), Value.end(), ::isdigit))
                    return Said + ", not " + Value;
                const int N = std::stoi(Value);
                return N >= 1 && N <= MostJobs ? std::string() : Said + ", not " + Value;
            },
            "", "number of jobs"));
}

int JobsFor(unsigned Processors, std::uint64_t MemoryBytes, std::uint64_t PerJobBytes) {
    std::uint64_t Jobs = std::max(Processors, 1u);
    // With 16 processors, 8 GiB of memory and 1 GiB per job this gives 8. Memory too small for one
    // job divides to 0 and is raised to 1; a PerJobBytes of 0 skips the division.
    if (PerJobBytes > 0) Jobs = std::min(Jobs, std::max<std::uint64_t>(MemoryBytes / PerJobBytes, 1));
    return static_cast<int>(std::min<std::uint64_t>(Jobs, MostJobs));
}

int DefaultJobs(bool UsesOffice) {
    // taskset and cgroups narrow what we may use; the machine's count would overcommit.
    const auto Processors = static_cast<unsigned>(UsableCores());
    const long Pages = ::sysconf(_SC_PHYS_PAGES), PageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure. Memory then stays 0, which JobsFor turns into one job.
    const std::uint64_t Memory =
        Pages > 0 && PageSize > 0 ? static_cast<std::uint64_t>(Pages) * static_cast<std::uint64_t>(PageSize) : 0;
    std::uint64_t PerJob = PictureJobBytes;
    if (UsesOffice) {
        try {
            PerJob = OfficeMemoryLimit(OfficeOptionsFromEnvironment());
        } catch (const OfficeError&) {
            // A wrong VELLORA_OFFICE_MEMORY: the office says so when it starts; one is enough for that.
            return 1;
        }
    }
    return JobsFor(Processors, Memory, PerJob);
}

} // namespace vellora::cli
