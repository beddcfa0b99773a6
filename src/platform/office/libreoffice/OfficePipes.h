// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vellora {

// The office leaves a listening Unix socket in /tmp for each profile it ran with
// (OSL_PIPE_<uid>_...), and never removes it when killed. These find the ones our
// own office holds and remove them once nothing holds them any more, never
// touching the pipes of a user's own office.

// Paths of the listening sockets process Pid holds that are directly in /tmp and
// named OSL_PIPE_<our uid>_...; empty when /proc tells nothing.
std::vector<std::string> ListeningPipesOf(pid_t Pid);

// The pipe in /tmp through which an office keeps to one process per profile:
// OSL_PIPE_<our uid>_SingleOfficeIPC_<MD5 of the UTF-16LE profile URL, exactly
// as passed in -env:UserInstallation=, each byte in hex without zero padding>.
// ProfileUrl is ASCII: a file URL with every other byte escaped.
std::string SingleInstancePipePath(const std::string& ProfileUrl);

// True for a path directly in /tmp named OSL_PIPE_<our uid>_<name>.
bool IsOurPipePath(const std::string& Path);

// Writes Paths one a line to File (in a run's private folder).
void RecordPipes(const std::string& File, const std::vector<std::string>& Paths);

// The paths recorded in File; empty when there is none.
std::vector<std::string> RecordedPipes(const std::string& File);

// Unlinks each path recorded in File that is still ours by name, still a socket
// and held by no live process of our network namespace (so stop the office
// first: it may have one of its own); anything else is left alone. A path still held is
// looked at again until Patience has passed (a process just killed lets go soon).
void RemoveRecordedPipes(const std::string& File, std::chrono::milliseconds Patience = {});

} // namespace vellora
