// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Processes.h"
#include "platform/system/Text.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>

namespace vellora {

namespace {

std::string ExecutablePath(const std::string& ProcDir) {
    std::string Buffer(4096, '\0');
    const ssize_t N = ::readlink((ProcDir + "/exe").c_str(), Buffer.data(), Buffer.size());
    if (N <= 0 || static_cast<std::size_t>(N) >= Buffer.size()) return "";
    Buffer.resize(static_cast<std::size_t>(N));
    // The kernel marks a replaced or removed program file so.
    const std::string Deleted = " (deleted)";
    if (Buffer.size() > Deleted.size() && Buffer.ends_with(Deleted)) Buffer.resize(Buffer.size() - Deleted.size());
    return Buffer;
}

std::string CommandName(const std::string& ProcDir) {
    std::ifstream In(ProcDir + "/comm");
    std::string Name;
    std::getline(In, Name);
    return Name;
}

bool Matches(const std::string& ProcDir, const std::string& UpperName) {
    const std::string Exe = ExecutablePath(ProcDir);
    if (!Exe.empty()) {
        const std::string File = Exe.substr(Exe.find_last_of('/') + 1);
        if (UpperAscii(File) == UpperName || UpperAscii(Exe) == UpperName) return true;
    }
    // A Windows program under Wine runs as Wine's loader and goes by its own name
    // ("WINWORD.EXE") only in its command name.
    const std::string Comm = CommandName(ProcDir);
    return !Comm.empty() && UpperAscii(Comm) == UpperName;
}

// Calls Visit for every process matching Name until it returns false.
void ForEachMatch(const std::string& Name, const std::function<bool(pid_t)>& Visit) {
    if (Name.empty()) return;
    const std::string UpperName = UpperAscii(Name);
    DIR* Proc = ::opendir("/proc");
    if (!Proc) return;
    while (const dirent* Entry = ::readdir(Proc)) {
        const std::string Id = Entry->d_name;
        if (Id.empty() || Id.find_first_not_of("0123456789") != std::string::npos) continue;
        // Only the user's own processes: another user's Word is none of our business,
        // and must neither stop this user's conversions nor be ended by them.
        struct stat Owner {};
        if (::stat(("/proc/" + Id).c_str(), &Owner) != 0 || Owner.st_uid != ::geteuid()) continue;
        if (Matches("/proc/" + Id, UpperName) && !Visit(static_cast<pid_t>(std::stol(Id)))) break;
    }
    ::closedir(Proc);
}

} // namespace

bool IsProcessRunning(const std::string& Name) {
    bool Found = false;
    ForEachMatch(Name, [&](pid_t) {
        Found = true;
        return false;
    });
    return Found;
}

bool KillProcessByName(const std::string& Name) {
    bool Last = false;
    ForEachMatch(Name, [&](pid_t Pid) {
        if (Pid != ::getpid()) Last = ::kill(Pid, SIGKILL) == 0;
        return true;
    });
    return Last;
}

} // namespace vellora
