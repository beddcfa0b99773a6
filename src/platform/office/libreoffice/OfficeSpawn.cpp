// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/NetworkNamespace.h"
#include "platform/office/libreoffice/OfficeFileView.h"
#include "platform/office/libreoffice/OfficeRunFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

extern char** environ;

namespace vellora {

namespace {

// What the office gets from us instead of our own environment's values.
constexpr const char* OwnVariables[] = {
    "SAL_USE_VCLPLUGIN",
    "TMPDIR",
    "HOME",
    "XDG_CONFIG_HOME",
    "XDG_CACHE_HOME",
    "XDG_DATA_HOME",
    "XDG_RUNTIME_DIR",
    "DBUS_SESSION_BUS_ADDRESS",
    "DISPLAY",
    "WAYLAND_DISPLAY",
};

// The UNO bridge writes to the office's pipe without asking to be spared SIGPIPE: an
// office that ends while we write to it must fail that call, not end this program.
void SurviveTheOfficesEnd() {
    static std::once_flag Once;
    std::call_once(Once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

void OfficeProcess::Spawn() {
    SurviveTheOfficesEnd();
    const std::string Program = Options_.Program;
    std::vector<std::string> Args = {
        Program,
        "-env:UserInstallation=" + ProfileUrl(),
        "--headless",
        "--invisible",
        "--nologo",
        "--nodefault",
        "--norestore",
        "--nolockcheck",
        "--accept=pipe,name=" + PipeName_ + ";urp;StarOffice.ComponentContext",
    };
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        std::string_view Entry(*E);
        const bool Replaced = std::any_of(std::begin(OwnVariables), std::end(OwnVariables), [&](const char* Name) {
            return Entry.starts_with(Name) && Entry.size() > std::strlen(Name) && Entry[std::strlen(Name)] == '=';
        });
        if (!Replaced) Env.emplace_back(Entry);
    }
    Env.push_back("SAL_USE_VCLPLUGIN=svp");
    Env.push_back("TMPDIR=" + Folder_ + "tmp");
    // A home of its own: offices started side by side would otherwise share the
    // user's desktop settings store, its caches and its session bus, and read the
    // user's settings and fonts.
    const std::string Home = Folder_ + "home";
    Env.push_back("HOME=" + Home);
    Env.push_back("XDG_CONFIG_HOME=" + Home + "/.config");
    Env.push_back("XDG_CACHE_HOME=" + Home + "/.cache");
    Env.push_back("XDG_DATA_HOME=" + Home + "/.local/share");
    Env.push_back("XDG_RUNTIME_DIR=" + Home + "/run");
    std::vector<char*> Argv, Envp;
    for (auto& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    for (auto& E : Env) Envp.push_back(E.data());
    Envp.push_back(nullptr);

    const int Log = ::open((Folder_ + "office.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int Null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child tells through this pipe whether it got a network namespace; exec
    // closes its end.
    int Told[2] = {-1, -1};
    const bool Isolate = TryNamespace_ && ::pipe2(Told, O_CLOEXEC) == 0;
    const NetworkNamespacePlan Plan = PlanNetworkNamespace();
    const FileViewPlan View = PlanFileView(Folder_, Folder_ + "slash-tmp", Program);
    const auto MemoryLimit = static_cast<rlim_t>(OfficeMemoryLimit(Options_));
    const pid_t Parent = getpid();
    {
        std::lock_guard Lock(Mutex_);
        Pid_ = -1;
        Running_ = false;
        PeakAddressSpace_ = 0;
    }
    int ForkErrno = 0;
    bool Forked = false;

    // The child asks to be killed when its parent thread ends, so the thread that
    // forks waits for the office and lives exactly as long as it does.
    Keeper_ = std::thread([&, this] {
        const pid_t Child = ::fork();
        if (Child == 0) {
            // The signals this program keeps to itself (Interrupts.h) are the office's own again.
            sigset_t NoSignals;
            sigemptyset(&NoSignals);
            ::sigprocmask(SIG_SETMASK, &NoSignals, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::setpgid(0, 0);
            if (Isolate) {
                bool OwnMounts = false;
                const NamespaceOutcome Outcome = EnterNetworkNamespace(Plan, OwnMounts);
                const bool Viewed = Outcome == NamespaceOutcome::Entered && OwnMounts && EnterFileView(View);
                const char Bytes[2] = {static_cast<char>(Outcome), Viewed ? 'v' : '-'};
                [[maybe_unused]] const ssize_t Ignored = ::write(Told[1], Bytes, 2);
                if (Outcome == NamespaceOutcome::Broken) ::_exit(127);
            }
            // The system, not we, holds the office to its memory: an allocation past
            // the limit fails inside the office.
            const struct rlimit Memory = {MemoryLimit, MemoryLimit};
            ::setrlimit(RLIMIT_AS, &Memory);
            // Set after the namespace, whose new credentials could clear it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != Parent) ::_exit(127);
            if (Null >= 0) ::dup2(Null, 0);
            if (Log >= 0) {
                ::dup2(Log, 1);
                ::dup2(Log, 2);
            }
            ::execve(Argv[0], Argv.data(), Envp.data());
            ::_exit(127);
        }
        {
            std::lock_guard Lock(Mutex_);
            Forked = true;
            if (Child < 0) {
                ForkErrno = errno;
            } else {
                ::setpgid(Child, Child); // also here, so a kill right away reaches the group
                Pid_ = Child;
                Running_ = true;
            }
        }
        Changed_.notify_all();
        if (Child < 0) return;
        // Waits for the end without reaping, then reaps and marks it ended in one step:
        // once the process is gone, IsRunning() can no longer say it runs.
        siginfo_t Ended{};
        while (::waitid(P_PID, static_cast<id_t>(Child), &Ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {}
        {
            std::lock_guard Lock(Mutex_);
            int Status = 0;
            while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
            Running_ = false;
            ExitStatus_ = Status;
        }
        Changed_.notify_all();
    });
    {
        std::unique_lock Lock(Mutex_);
        Changed_.wait(Lock, [&] { return Forked; });
    }
    if (Log >= 0) ::close(Log);
    if (Null >= 0) ::close(Null);
    char Report[2] = {static_cast<char>(NamespaceOutcome::Refused), '-'};
    if (Isolate) {
        ::close(Told[1]);
        std::size_t Got = 0;
        while (ForkErrno == 0 && Got < 2) {
            const ssize_t Read = ::read(Told[0], Report + Got, 2 - Got);
            if (Read < 0 && errno == EINTR) continue;
            if (Read <= 0) break;
            Got += static_cast<std::size_t>(Read);
        }
        ::close(Told[0]);
    }
    const char Outcome = Report[0];
    FilesIsolated_ = Report[1] == 'v';
    // An office with a /tmp of its own makes its pipe there; ours reaches it
    // through a link where we look for it.
    const std::filesystem::path Pipe = OfficePipePath(PipeName_);
    std::error_code Ec;
    std::filesystem::remove(Pipe, Ec);
    if (FilesIsolated_) std::filesystem::create_symlink(Folder_ + "slash-tmp/" + Pipe.filename().string(), Pipe, Ec);
    if (ForkErrno != 0) {
        Keeper_.join();
        throw OfficeError(std::string("Cannot start the office: ") + std::strerror(ForkErrno));
    }
    NetworkIsolated_ = Outcome == static_cast<char>(NamespaceOutcome::Entered);
    if (Outcome == static_cast<char>(NamespaceOutcome::Broken)) {
        // The child has ended; the profile's settings alone keep the office offline.
        Keeper_.join();
        TryNamespace_ = false;
        Spawn();
        return;
    }
    std::ofstream(Folder_ + "office.pid") << Pid();
    CleanUpOnInterrupt();
}

} // namespace vellora
