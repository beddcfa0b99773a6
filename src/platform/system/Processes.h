#pragma once

#include <string>

namespace vellora {

// Whether a process runs whose executable's file name, or whole executable path,
// equals Name without regard to case. Read from /proc/*/exe; processes whose link
// cannot be read (other users') are matched by /proc/*/comm, the kernel's name.
bool IsProcessRunning(const std::string& Name);

// Kills (SIGKILL) every matching process except this one. Returns whether the last
// kill succeeded; false when nothing matched.
bool KillProcessByName(const std::string& Name);

} // namespace vellora
