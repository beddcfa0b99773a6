// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vellora {

// What /proc tells about a process of ours.

// Resident memory of Pid in bytes, or 0 when unknown.
std::size_t ResidentBytesOf(pid_t Pid);
// The most address space Pid has held so far in bytes, or 0 when unknown.
std::size_t PeakAddressSpaceOf(pid_t Pid);
// How many bytes Pid has written so far (to files, pipes and sockets), or none
// when the system does not tell.
std::optional<std::uint64_t> BytesWrittenBy(pid_t Pid);
// Waits a little (up to about two seconds) until Pid is gone, or a zombie whose
// every thread has ended: it writes no more.
void WaitUntilEnded(pid_t Pid);
// Whether Pid's command line holds Text.
bool CommandLineHolds(pid_t Pid, const std::string& Text);

} // namespace vellora
