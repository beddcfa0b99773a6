// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vellora {

// Whether a process of this user runs whose executable's file name, or whole
// executable path, equals Name without regard to case. Read from /proc/*/exe, or
// /proc/*/comm (the kernel's name) where the link tells nothing (a Windows program
// under Wine). Other users' processes are never looked at.
bool IsProcessRunning(const std::string& Name);

// Kills (SIGKILL) every matching process of this user except this one. Returns
// whether the last kill succeeded; false when nothing matched.
bool KillProcessByName(const std::string& Name);

} // namespace vellora
