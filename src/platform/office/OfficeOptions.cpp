// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/OfficeBridge.h"

#include <cerrno>
#include <cstdlib>

namespace vellora {

OfficeOptions OfficeOptionsFromEnvironment() {
    OfficeOptions Options;
    const char* Text = std::getenv("VELLORA_OFFICE_TIMEOUT");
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
