// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace vellora {

namespace {

constexpr int ShellSuccess = 42;
constexpr int GeneralFailure = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int NoAssociation = 31;

// How long xdg-open gets to report a quick failure before we stop waiting for it.
constexpr auto QuickFailureWindow = std::chrono::milliseconds(1500);

bool IsAddress(const std::string& Target) {
    // "scheme:" with a scheme of letters, digits, '+', '-', '.' (http:, https:, mailto:, file:).
    const auto Colon = Target.find(':');
    if (Colon == std::string::npos || Colon < 2) return false;
    for (std::size_t I = 0; I < Colon; ++I) {
        const char C = Target[I];
        const bool Ok = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
                        (I > 0 && ((C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.'));
        if (!Ok) return false;
    }
    return true;
}

bool Exists(const std::string& Path) {
    struct stat St {};
    return ::stat(Path.c_str(), &St) == 0;
}

std::string ParentOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    if (Slash == 0) return "/";
    return Path.substr(0, Slash);
}

// xdg-open's documented exit codes: 1 bad arguments, 2 file missing, 3 no tool, 4 failed.
int CodeForExitStatus(int Status) {
    if (WIFEXITED(Status)) {
        switch (WEXITSTATUS(Status)) {
        case 0: return ShellSuccess;
        case 2: return FileNotFound;
        case 3: return NoAssociation;
        default: return GeneralFailure;
        }
    }
    return GeneralFailure;
}

} // namespace

int ShellOpen(const std::string& Target, const std::string& Verb) {
    if (!Verb.empty() && Verb != "open") return NoAssociation;
    if (Target.empty()) return FileNotFound;

    std::string Argument = Target;
    // An existing file is a file even when its name looks like "scheme:...".
    if (!IsAddress(Target) || Exists(Target)) {
        if (!Exists(Target)) return Exists(ParentOf(Target)) ? FileNotFound : PathNotFound;
        // A relative name starting with '-' would be read by xdg-open as an option, one
        // starting with "name:" as an address.
        if (Argument[0] == '-' || IsAddress(Argument)) Argument = "./" + Argument;
    }

    std::vector<char*> Argv = {const_cast<char*>("xdg-open"), Argument.data(), nullptr};
    pid_t Pid = 0;
    // The viewer must not inherit the signals this program keeps to itself (Interrupts.h).
    posix_spawnattr_t Attributes;
    ::posix_spawnattr_init(&Attributes);
    sigset_t NoSignals;
    sigemptyset(&NoSignals);
    ::posix_spawnattr_setsigmask(&Attributes, &NoSignals);
    ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK);
    const int Rc = ::posix_spawnp(&Pid, "xdg-open", nullptr, &Attributes, Argv.data(), environ);
    ::posix_spawnattr_destroy(&Attributes);
    if (Rc != 0) return Rc == ENOENT ? NoAssociation : GeneralFailure;

    const auto Deadline = std::chrono::steady_clock::now() + QuickFailureWindow;
    while (std::chrono::steady_clock::now() < Deadline) {
        int Status = 0;
        const pid_t Done = ::waitpid(Pid, &Status, WNOHANG);
        if (Done == Pid) return CodeForExitStatus(Status);
        if (Done < 0) return ShellSuccess; // someone else reaped it; nothing to report
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running (a viewer started in the foreground): reap it whenever it ends,
    // so no zombie is left behind.
    std::thread([Pid] {
        int Status = 0;
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return ShellSuccess;
}

ShellOpenMessage ShellOpenError(int Code, const std::string& Target) {
    switch (Code) {
    case 0: return {"Error ！", "Open File " + Target};
    case 2: return {"ERROR_FILE_NOT_FOUND！", "Open File " + Target};
    case 3: return {"ERROR_PATH_NOT_FOUND！", "Open File " + Target};
    case 11: return {"ERROR_BAD_FORMAT ，not Open！", "Open File" + Target};
    case 27: return {"error ！", "Open  " + Target};
    default: return {"error ！", "Open " + Target};
    }
}

} // namespace vellora
