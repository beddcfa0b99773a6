#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/NetworkNamespace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

extern char** environ;

namespace vellora {

void OfficeProcess::Spawn() {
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
        if (Entry.starts_with("SAL_USE_VCLPLUGIN=") || Entry.starts_with("TMPDIR=")) continue;
        Env.emplace_back(Entry);
    }
    Env.push_back("SAL_USE_VCLPLUGIN=svp");
    Env.push_back("TMPDIR=" + Folder_ + "tmp");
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
    const pid_t Parent = getpid();
    {
        std::lock_guard Lock(Mutex_);
        Pid_ = -1;
        Running_ = false;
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
            ::setpgid(0, 0);
            if (Isolate) {
                const NamespaceOutcome Outcome = EnterNetworkNamespace(Plan);
                const char Byte = static_cast<char>(Outcome);
                [[maybe_unused]] const ssize_t Ignored = ::write(Told[1], &Byte, 1);
                if (Outcome == NamespaceOutcome::Broken) ::_exit(127);
            }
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
        int Status = 0;
        while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
        {
            std::lock_guard Lock(Mutex_);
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
    char Outcome = static_cast<char>(NamespaceOutcome::Refused);
    if (Isolate) {
        ::close(Told[1]);
        while (ForkErrno == 0 && ::read(Told[0], &Outcome, 1) < 0 && errno == EINTR) {}
        ::close(Told[0]);
    }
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
