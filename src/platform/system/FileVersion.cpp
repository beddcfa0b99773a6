#include "platform/system/FileVersion.h"

#include "platform/system/Version.h"

#include <filesystem>
#include <system_error>

namespace vellora {

std::string ShortVersionText(const std::string& Version) {
    if (Version.empty()) return "";
    const auto dot = Version.find('.');
    if (dot == std::string::npos) return Version.substr(0, 1);
    return Version.substr(0, dot + 2);
}

std::string ProgramFileVersion() {
    return VELLORA_FILE_VERSION;
}

std::string GetFileVersionText(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::equivalent(FileName, "/proc/self/exe", ec) || ec) return "";
    return ShortVersionText(ProgramFileVersion());
}

} // namespace vellora
