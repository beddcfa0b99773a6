#include "platform/system/Processes.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>

namespace vellora {

namespace {

std::string Upper(std::string Text) {
    for (auto& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

std::string ExecutablePath(const std::string& ProcDir) {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink((ProcDir + "/exe").c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return "";
    buffer.resize(static_cast<std::size_t>(n));
    // The kernel marks a replaced or removed program file so.
    const std::string deleted = " (deleted)";
    if (buffer.size() > deleted.size() && buffer.ends_with(deleted)) buffer.resize(buffer.size() - deleted.size());
    return buffer;
}

std::string CommandName(const std::string& ProcDir) {
    std::ifstream in(ProcDir + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

bool Matches(const std::string& ProcDir, const std::string& UpperName) {
    const std::string exe = ExecutablePath(ProcDir);
    if (!exe.empty()) {
        const std::string file = exe.substr(exe.find_last_of('/') + 1);
        if (Upper(file) == UpperName || Upper(exe) == UpperName) return true;
    }
    // A Windows program under Wine runs as Wine's loader and goes by its own name
    // ("WINWORD.EXE") only in its command name.
    const std::string comm = CommandName(ProcDir);
    return !comm.empty() && Upper(comm) == UpperName;
}

// Calls Visit for every process matching Name until it returns false.
void ForEachMatch(const std::string& Name, const std::function<bool(pid_t)>& Visit) {
    if (Name.empty()) return;
    const std::string upperName = Upper(Name);
    DIR* proc = ::opendir("/proc");
    if (!proc) return;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string id = entry->d_name;
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        if (Matches("/proc/" + id, upperName) && !Visit(static_cast<pid_t>(std::stol(id)))) break;
    }
    ::closedir(proc);
}

} // namespace

bool IsProcessRunning(const std::string& Name) {
    bool found = false;
    ForEachMatch(Name, [&](pid_t) {
        found = true;
        return false;
    });
    return found;
}

bool KillProcessByName(const std::string& Name) {
    bool last = false;
    ForEachMatch(Name, [&](pid_t pid) {
        if (pid != ::getpid()) last = ::kill(pid, SIGKILL) == 0;
        return true;
    });
    return last;
}

} // namespace vellora
