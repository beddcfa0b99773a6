#include "platform/system/Shell.h"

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

constexpr int kShellSuccess = 42;
constexpr int kGeneralFailure = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;

// How long xdg-open gets to report a quick failure before we stop waiting for it.
constexpr auto kQuickFailureWindow = std::chrono::milliseconds(1500);

bool IsAddress(const std::string& Target) {
    // "scheme:" with a scheme of letters, digits, '+', '-', '.' (http:, https:, mailto:, file:).
    const auto colon = Target.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = Target[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

bool Exists(const std::string& Path) {
    struct stat st {};
    return ::stat(Path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& Path) {
    const auto slash = Path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return Path.substr(0, slash);
}

// xdg-open's documented exit codes: 1 bad arguments, 2 file missing, 3 no tool, 4 failed.
int CodeForExitStatus(int Status) {
    if (WIFEXITED(Status)) {
        switch (WEXITSTATUS(Status)) {
        case 0: return kShellSuccess;
        case 2: return kFileNotFound;
        case 3: return kNoAssociation;
        default: return kGeneralFailure;
        }
    }
    return kGeneralFailure;
}

} // namespace

int ShellOpen(const std::string& Target, const std::string& Verb) {
    if (!Verb.empty() && Verb != "open") return kNoAssociation;
    if (Target.empty()) return kFileNotFound;

    std::string argument = Target;
    // An existing file is a file even when its name looks like "scheme:...".
    if (!IsAddress(Target) || Exists(Target)) {
        if (!Exists(Target)) return Exists(ParentOf(Target)) ? kFileNotFound : kPathNotFound;
        // A relative name starting with '-' would be read by xdg-open as an option, one
        // starting with "name:" as an address.
        if (argument[0] == '-' || IsAddress(argument)) argument = "./" + argument;
    }

    std::vector<char*> argv = {const_cast<char*>("xdg-open"), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return rc == ENOENT ? kNoAssociation : kGeneralFailure;

    const auto deadline = std::chrono::steady_clock::now() + kQuickFailureWindow;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return CodeForExitStatus(status);
        if (done < 0) return kShellSuccess; // someone else reaped it; nothing to report
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running (a viewer started in the foreground): reap it whenever it ends,
    // so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return kShellSuccess;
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
