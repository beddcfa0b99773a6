// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/OfficeBridge.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace vellora {

namespace {

// The whole number in Variable, or Absent when it is unset or empty; anything
// but a number from Low to High throws OfficeError saying so in Unit.
long WholeNumberFrom(const char* Variable, long Low, long High, const char* Unit, long Absent) {
    const char* Text = std::getenv(Variable);
    if (!Text || !*Text) return Absent;
    char* End = nullptr;
    // strtol reports overflow through errno but never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const long Value = std::strtol(Text, &End, 10);
    // End stops at the first character that is not part of the number, so "512MB" is refused at
    // the 'M'.
    if (errno != 0 || *End != '\0' || Value < Low || Value > High)
        throw OfficeError(std::string(Variable) + " must be whole " + Unit + " from " + std::to_string(Low) + " to " +
                          std::to_string(High) + ", not '" + Text + "'");
    return Value;
}

} // namespace

std::size_t OfficeMemoryLimit(const OfficeOptions& Options) {
    if (Options.MemoryLimitBytes != 0) return Options.MemoryLimitBytes;
    const long Pages = ::sysconf(_SC_PHYS_PAGES);
    const long PageSize = ::sysconf(_SC_PAGESIZE);
    constexpr std::size_t Most = std::size_t{4} << 30;
    // sysconf gives -1 when it cannot tell, which would become a huge number once cast to size_t.
    if (Pages <= 0 || PageSize <= 0) return Most;
    // With 1048576 pages of 4096 bytes (4 GiB) this gives 2 GiB; from 8 GiB upwards the cap holds.
    return std::min(Most, static_cast<std::size_t>(Pages) / 2 * static_cast<std::size_t>(PageSize));
}

OfficeOptions OfficeOptionsFromEnvironment() {
    OfficeOptions Options;
    const long Mebibytes = WholeNumberFrom("VELLORA_OFFICE_MEMORY", 256, 1048576, "MiB", 0);
    // An unset variable stays 0 here, which OfficeMemoryLimit takes as a request for the default;
    // 512 becomes 536870912 bytes.
    Options.MemoryLimitBytes = static_cast<std::size_t>(Mebibytes) << 20;
    const char* Text = std::getenv("VELLORA_OFFICE_TIMEOUT");
    // Leaves both time limits at their defaults but keeps the memory limit read above.
    if (!Text || !*Text) return Options;
    char* End = nullptr;
    errno = 0;
    const long Seconds = std::strtol(Text, &End, 10);
    if (errno != 0 || *End != '\0' || Seconds < 1 || Seconds > 3600)
        throw OfficeError(std::string("VELLORA_OFFICE_TIMEOUT must be whole seconds from 1 to 3600, not '") + Text +
                          "'");
    Options.StartTimeout = Options.CallTimeout = std::chrono::seconds(Seconds);
    return Options;
}

} // namespace vellora
