// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vellora {

namespace {

// Gives the calling process a network namespace of its own, trying the plain call first and a user
// namespace only when that is refused. PlanNetworkNamespace turns the caller's ids into map text
// beforehand, and EnterNetworkNamespace then only makes system calls with it. Once a user
// namespace exists there is no way back, so a failed write to its /proc files gives Broken, not
// Refused.
bool WriteFile(const char* Path, const char* Text) noexcept {
    const int Fd = ::open(Path, O_WRONLY | O_CLOEXEC);
    if (Fd < 0) return false;
    const std::size_t Length = std::strlen(Text);
    const bool Written = ::write(Fd, Text, Length) == static_cast<ssize_t>(Length);
    return ::close(Fd) == 0 && Written;
}

} // namespace

NetworkNamespacePlan PlanNetworkNamespace() {
    NetworkNamespacePlan Plan;
    // User 1000 gives "1000 1000 1": one id, mapped to itself. It is read now because inside a new
    // user namespace getuid reports an overflow id until a map is written.
    std::snprintf(Plan.UidMap, sizeof Plan.UidMap, "%u %u 1\n", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned>(::getuid()));
    std::snprintf(Plan.GidMap, sizeof Plan.GidMap, "%u %u 1\n", static_cast<unsigned>(::getgid()),
                  static_cast<unsigned>(::getgid()));
    return Plan;
}

NamespaceOutcome EnterNetworkNamespace(const NetworkNamespacePlan& Plan, bool& OwnMounts) noexcept {
    OwnMounts = true;
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) == 0) return NamespaceOutcome::Entered;
    OwnMounts = false;
    if (::unshare(CLONE_NEWNET) == 0) return NamespaceOutcome::Entered;
    // A failed unshare changes nothing, so each refusal leaves the next, smaller request open.
    OwnMounts = ::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) == 0;
    if (!OwnMounts && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return NamespaceOutcome::Refused;
    // Group mappings need setgroups denied first; kernels without the file allow them.
    if (!WriteFile("/proc/self/setgroups", "deny") && errno != ENOENT) return NamespaceOutcome::Broken;
    if (!WriteFile("/proc/self/uid_map", Plan.UidMap) || !WriteFile("/proc/self/gid_map", Plan.GidMap))
        return NamespaceOutcome::Broken;
    return NamespaceOutcome::Entered;
}

} // namespace vellora
