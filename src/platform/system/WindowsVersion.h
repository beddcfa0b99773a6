// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Platform families of the naming rule.
enum class VersionPlatform { Win32s = 0, Family9x = 1, FamilyNT = 2, Other = 3 };

// "Windows " followed by the name the naming rule gives to a platform family and the
// version major.minor, where the minor's decimal digits follow the point (major 4,
// minor 10 is 4.10, equal to 4.1). Unknown versions of a known family give "Windows "
// alone (9x: "Windows 9x"); other platforms give "Windows ??".
std::string GetWindowsVersionName(VersionPlatform Platform, unsigned Major, unsigned Minor);

// The name for the running system; on Linux the platform is "other", so "Windows ??".
std::string GetWindowsVersionName();

} // namespace vellora
