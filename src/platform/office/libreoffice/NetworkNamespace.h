// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellora {

// A second wall between an untrusted document and the network, beside the
// office's own settings: the office runs in a network namespace of its own, with
// no interface but a loopback that is down. Its connection to us is a Unix
// socket named by a path, which reaches across network namespaces.

// What the child needs, prepared before fork: after fork it may only make system
// calls.
struct NetworkNamespacePlan {
    char UidMap[48] = {};
    char GidMap[48] = {};
};
NetworkNamespacePlan PlanNetworkNamespace();

enum class NamespaceOutcome : char {
    Entered = 'n', // the caller now has a network namespace of its own
    Refused = 'r', // the system allows none (no privilege, user namespaces off, a chroot): nothing changed
    Broken = 'b',  // a user namespace was made but our ids could not be mapped into it: the caller must end
};

// Moves the calling process, a child just forked, into a network namespace of its
// own: directly when it may, else inside a user namespace of its own that maps
// our user and group to themselves (never to root: the office names its pipes by
// its user id, and we look for them under ours). With a mount namespace too where
// the system gives one, OwnMounts then set. Async-signal-safe.
NamespaceOutcome EnterNetworkNamespace(const NetworkNamespacePlan& Plan, bool& OwnMounts) noexcept;

} // namespace vellora
