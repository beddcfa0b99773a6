// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/FileVersion.h"

#include "platform/system/Version.h"

#include <filesystem>
#include <system_error>

namespace vellora {

// Gives a version text only for the running executable, cut one character past the first dot;
// other files get an empty text.
std::string ShortVersionText(const std::string& Version) {
    if (Version.empty()) return "";
    const auto Dot = Version.find('.');
    if (Dot == std::string::npos) return Version.substr(0, 1);
    return Version.substr(0, Dot + 2);
}

std::string ProgramFileVersion() {
    return VELLORA_FILE_VERSION;
}

std::string GetFileVersionText(const std::string& FileName) {
    std::error_code Ec;
    // Compares files, not spellings, so a link to the program matches too; a missing file sets Ec
    // instead of throwing.
    if (!std::filesystem::equivalent(FileName, "/proc/self/exe", Ec) || Ec) return "";
    return ShortVersionText(ProgramFileVersion());
}

} // namespace vellora
