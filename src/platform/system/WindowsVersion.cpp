// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/WindowsVersion.h"

namespace vellora {

namespace {

// major.minor compared as a number: the minor's digits are the decimals, so 4.10
// equals 4.1 and 3.51 stays 3.51. Compared in hundredths after dropping trailing
// zeros, which is exact for every version the rule names.
bool VersionIs(unsigned Major, unsigned Minor, unsigned WantMajor, unsigned WantHundredths) {
    if (Major != WantMajor) return false;
    while (Minor != 0 && Minor % 10 == 0) Minor /= 10;
    if (Minor < 10) return Minor * 10 == WantHundredths;
    if (Minor < 100) return Minor == WantHundredths;
    return false;
}

} // namespace

std::string GetWindowsVersionName(VersionPlatform Platform, unsigned Major, unsigned Minor) {
    const std::string Prefix = "Windows ";
    switch (Platform) {
    case VersionPlatform::Win32s: return Prefix + "32";
    case VersionPlatform::Family9x:
        if (VersionIs(Major, Minor, 4, 0)) return Prefix + "95";
        if (VersionIs(Major, Minor, 4, 10)) return Prefix + "98";
        if (VersionIs(Major, Minor, 4, 90)) return Prefix + "Me";
        return Prefix + "9x";
    case VersionPlatform::FamilyNT:
        if (VersionIs(Major, Minor, 3, 51)) return Prefix + "NT 3.51";
        if (VersionIs(Major, Minor, 4, 0)) return Prefix + "NT 4.0";
        if (VersionIs(Major, Minor, 5, 0)) return Prefix + "2000";
        if (VersionIs(Major, Minor, 5, 10)) return Prefix + "XP";
        if (VersionIs(Major, Minor, 5, 20)) return Prefix + "2003";
        if (VersionIs(Major, Minor, 6, 0)) return Prefix + "Vista";
        if (VersionIs(Major, Minor, 6, 10)) return Prefix + "7";
        return Prefix;
    case VersionPlatform::Other: break;
    }
    return Prefix + "??";
}

std::string GetWindowsVersionName() {
    return GetWindowsVersionName(VersionPlatform::Other, 0, 0);
}

} // namespace vellora
