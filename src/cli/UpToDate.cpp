// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UpToDate.h"

#include <sys/stat.h>

namespace vellora::cli {

namespace {

bool Later(const timespec& A, const timespec& B) {
    // Nanoseconds count only when the seconds are equal: 5 s 900 ns is earlier than 6 s 100 ns.
    return A.tv_sec != B.tv_sec ? A.tv_sec > B.tv_sec : A.tv_nsec > B.tv_nsec;
}

} // namespace

bool IsUpToDate(const std::string& Source, const std::string& Target) {
    struct stat SourceInfo {
    }, TargetInfo{};
    // stat follows links, so the time compared is that of the file behind one.
    if (::stat(Source.c_str(), &SourceInfo) != 0 || ::stat(Target.c_str(), &TargetInfo) != 0) return false;
    return S_ISREG(TargetInfo.st_mode) && Later(TargetInfo.st_mtim, SourceInfo.st_mtim);
}

} // namespace vellora::cli
