// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/NetworkNamespace.h"
#include "platform/office/libreoffice/OfficePipes.h"
#include "platform/office/libreoffice/OfficeProfile.h"
#include "platform/system/Files.h"
#include "platform/system/Interrupts.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ScopeExit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#ifndef VELLORA_LO_PROGRAM_DIR
#define VELLORA_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

extern char** environ;

namespace vellora {
namespace fs = std::filesystem;

namespace {

std::string ResolveProgram(const OfficeOptions& Options) {
    if (!Options.Program.empty()) return Options.Program;
    if (const char* Env = std::getenv("VELLORA_OFFICE_PROGRAM"); Env && *Env) return Env;
    return VELLORA_LO_PROGRAM_DIR "/soffice.bin";
}

// The temporary folder the user gave ($TMPDIR, else /tmp), made absolute: the
// office runs in another folder than ours and gets its paths as URLs.
std::string TempFolderOf(const OfficeOptions& Options) {
    std::string Folder = Options.RootFolder;
    if (Folder.empty()) {
        const char* Tmp = std::getenv("TMPDIR");
        Folder = Tmp && *Tmp ? Tmp : "/tmp";
    }
    std::error_code Ec;
    const fs::path Absolute = fs::absolute(Folder, Ec);
    if (!Ec) Folder = Absolute.lexically_normal().string();
    while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
    return Folder;
}

std::string ResolveRoot(const OfficeOptions& Options) {
    std::string Root = TempFolderOf(Options);
    // One per user: a shared /tmp must not let others plant links or read what
    // the office writes about the documents.
    if (Options.RootFolder.empty()) Root += "/vellora-office-" + std::to_string(getuid());
    return Root + "/";
}

// One sentence for a write that failed while preparing the office's start.
OfficeError StartFailure(const std::string& TempFolder, int Error) {
    switch (Error) {
    case ENOSPC:
    case EDQUOT: return OfficeError("Cannot start the office: the disk that holds " + TempFolder + " is full");
    case EACCES:
    case EPERM:
    case EROFS: return OfficeError("Cannot start the office: the temporary folder " + TempFolder + " is not writable");
    default:
        return OfficeError("Cannot start the office: its files cannot be written in " + TempFolder + " (" +
                           std::strerror(Error) + ")");
    }
}

// file:// URL of an absolute path, every byte outside the unreserved set escaped.
std::string FileUrl(const std::string& Path) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Url = "file://";
    for (unsigned char C : Path) {
        if (std::isalnum(C) || C == '/' || C == '-' || C == '.' || C == '_' || C == '~') {
            Url += static_cast<char>(C);
        } else {
            Url += '%';
            Url += Hex[C >> 4];
            Url += Hex[C & 15];
        }
    }
    return Url;
}

std::string PipePath(const std::string& PipeName) {
    // The office keeps its pipes in /tmp whatever TMPDIR says.
    return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + PipeName;
}

std::string PipeNameFor(const std::string& Leaf) {
    return "vellora_" + Leaf;
}

// Where a run notes the office's pipes in /tmp, for its Stop or a later sweep.
std::string PipeRecordIn(const std::string& Folder) {
    return Folder + "pipes";
}

std::string UniqueLeaf() {
    static std::atomic<unsigned> Counter{0};
    std::random_device Random;
    std::ostringstream Name;
    Name << getpid() << '-' << Counter++ << '-' << std::hex << Random();
    return Name.str();
}

} // namespace

std::string OfficeProcess::RootFolderOf(const OfficeOptions& Options) {
    return ResolveRoot(Options);
}

OfficeProcess::OfficeProcess(OfficeOptions Options) : Options_(std::move(Options)) {
    Options_.Program = ResolveProgram(Options_);
    TempFolder_ = TempFolderOf(Options_);
    Options_.RootFolder = ResolveRoot(Options_);
}

OfficeProcess::~OfficeProcess() {
    Stop();
    {
        std::lock_guard Lock(Mutex_);
        Quit_ = true;
    }
    Changed_.notify_all();
    if (Watchdog_.joinable()) Watchdog_.join();
}

void OfficeProcess::Start() {
    Stop();
    // An interruption finds the folder and the office registered for clean-up, or
    // neither made: the office runs from another thread, which a hold does not stop.
    const InterruptHold Hold;
    const auto EnsureRoot = [this] {
        // Made here first so that a full or read-only disk shows as such.
        if (::mkdir(Options_.RootFolder.c_str(), 0700) != 0 && errno != EEXIST) throw StartFailure(TempFolder_, errno);
        try {
            EnsurePrivateFolder(Options_.RootFolder);
        } catch (const std::exception& E) {
            throw OfficeError(std::string("Cannot use the office's private folder: ") + E.what());
        }
    };
    EnsureRoot();
    SweepLeftovers(Options_.RootFolder);

    // Built under a name the sweep ignores and renamed once locked, so a sweep
    // running beside us never sees our folder unlocked.
    const std::string Leaf = "run-" + UniqueLeaf();
    const std::string Building = Options_.RootFolder + "new-" + Leaf + "/";
    // mkdir makes it 0700 whatever the umask, and never recreates a root that
    // another run's Stop removed meanwhile with the umask's wider permissions.
    for (int Attempt = 1; ::mkdir(Building.c_str(), 0700) != 0; ++Attempt) {
        if (errno != ENOENT || Attempt == 3) throw StartFailure(TempFolder_, errno);
        EnsureRoot();
    }
    bool Built = false;
    const ScopeExit Abandon([&] {
        if (Built) return;
        std::error_code Ignored;
        fs::remove_all(Building, Ignored);
        if (LockFd_ >= 0) ::close(LockFd_);
        LockFd_ = -1;
    });
    std::error_code Ec;
    fs::create_directories(Building + "profile/user", Ec);
    if (!Ec) fs::create_directories(Building + "tmp", Ec);
    if (Ec) throw StartFailure(TempFolder_, Ec.value());
    LockFd_ = ::open((Building + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd_ < 0) throw StartFailure(TempFolder_, errno);
    if (::flock(LockFd_, LOCK_EX | LOCK_NB) != 0)
        throw OfficeError("Cannot lock the office's private folder " + Building);
    if (const int Error = SeedProfile(Building + "profile/user/", Options_.Offline); Error != 0)
        throw StartFailure(TempFolder_, Error);
    Folder_ = Options_.RootFolder + Leaf + "/";
    fs::rename(Building, Folder_, Ec);
    if (Ec) {
        Folder_.clear();
        throw StartFailure(TempFolder_, Ec.value());
    }
    Built = true;
    PipeName_ = PipeNameFor(Leaf);
    // Both pipes the office makes in /tmp are known before it starts, so even a
    // start that fails leaves neither behind.
    vellora::RecordPipes(PipeRecordIn(Folder_), {PipePath(PipeName_), SingleInstancePipePath(ProfileUrl())});

    if (!Watchdog_.joinable()) Watchdog_ = std::thread([this] { WatchdogLoop(); });
    TryNamespace_ = Options_.Offline && Options_.OwnNetworkNamespace;
    Spawn();
}

std::string OfficeProcess::ProfileUrl() const {
    return FileUrl(Folder_ + "profile");
}

void OfficeProcess::Restart() {
    const InterruptHold Hold;
    KillGroup();
    if (Keeper_.joinable()) Keeper_.join();
    Spawn();
}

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

void OfficeProcess::CleanUpOnInterrupt() {
    // The office is stopped before any file is removed, so it cannot write again into
    // a folder already emptied; then its own folder and pipes go.
    StopOnInterrupt_ = std::make_unique<InterruptCleanup>(
        [Group = Pid()] {
            if (Group <= 0) return;
            ::kill(-Group, SIGKILL);
            // Gone, or a zombie whose every thread has ended: it writes no more. The
            // leader turns zombie before the office's other threads have finished dying.
            const std::string Proc = "/proc/" + std::to_string(Group);
            for (int I = 0; I < 400; ++I) {
                const std::string Stat = ReadWholeFile(Proc + "/stat");
                const auto Close = Stat.rfind(')');
                if (Stat.empty()) break;
                std::error_code Ec;
                const bool Zombie = Close != std::string::npos && Stat.compare(Close, 3, ") Z") == 0;
                if (Zombie && std::distance(fs::directory_iterator(Proc + "/task", Ec), fs::directory_iterator()) <= 1)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        },
        InterruptCleanup::Stage::StopProcesses);
    RemoveOnInterrupt_ = std::make_unique<InterruptCleanup>([Folder = Folder_, Pipe = PipePath(PipeName_)] {
        std::error_code Ec;
        fs::remove(Pipe, Ec);
        RemoveRecordedPipes(PipeRecordIn(Folder));
        // The converting thread may still remove a file of it, which stops one
        // remove_all half way.
        for (int Attempt = 0; Attempt < 5 && fs::exists(Folder, Ec); ++Attempt) fs::remove_all(Folder, Ec);
    });
}

void OfficeProcess::RecordPipes() {
    if (Folder_.empty()) return;
    auto Pipes = RecordedPipes(PipeRecordIn(Folder_));
    for (auto& Pipe : ListeningPipesOf(Pid()))
        if (std::find(Pipes.begin(), Pipes.end(), Pipe) == Pipes.end()) Pipes.push_back(std::move(Pipe));
    vellora::RecordPipes(PipeRecordIn(Folder_), Pipes);
}

void OfficeProcess::KillGroup() {
    std::lock_guard Lock(Mutex_);
    if (Running_ && Pid_ > 0) ::kill(-Pid_, SIGKILL);
}

void OfficeProcess::Stop() {
    // An interruption finds the office either still registered or wholly gone.
    const InterruptHold Hold;
    StopOnInterrupt_.reset();
    RemoveOnInterrupt_.reset();
    KillGroup();
    if (Keeper_.joinable()) Keeper_.join();
    if (!Folder_.empty()) {
        std::error_code Ec;
        fs::remove(PipePath(PipeName_), Ec);
        RemoveRecordedPipes(PipeRecordIn(Folder_));
        fs::remove_all(Folder_, Ec);
        Folder_.clear();
        fs::remove(Options_.RootFolder, Ec); // only when no other run uses it
    }
    if (LockFd_ >= 0) {
        ::close(LockFd_);
        LockFd_ = -1;
    }
}

std::size_t OfficeProcess::ResidentBytes() const {
    const pid_t Office = Pid();
    if (!IsRunning() || Office <= 0) return 0;
    std::ifstream In("/proc/" + std::to_string(Office) + "/status");
    std::string Line;
    while (std::getline(In, Line)) {
        if (!Line.starts_with("VmRSS:")) continue;
        // "VmRSS:    123456 kB"
        char* End = nullptr;
        errno = 0;
        const unsigned long long Kilobytes = std::strtoull(Line.c_str() + 6, &End, 10);
        if (errno != 0 || End == Line.c_str() + 6 || Kilobytes > (std::size_t(-1) >> 10)) return 0;
        return static_cast<std::size_t>(Kilobytes) << 10;
    }
    return 0;
}

bool OfficeProcess::NetworkIsolated() const {
    return NetworkIsolated_;
}

std::string OfficeProcess::StartTrouble() const {
    struct statvfs Disk {};
    if (::statvfs(Options_.RootFolder.c_str(), &Disk) != 0) return {};
    // A new profile takes a few megabytes; without them the office cannot start.
    constexpr unsigned long long Needed = 4ull << 20;
    if (static_cast<unsigned long long>(Disk.f_bavail) * Disk.f_frsize >= Needed) return {};
    return "Cannot start the office: the disk that holds " + TempFolder_ + " is full";
}

bool OfficeProcess::IsRunning() const {
    std::lock_guard Lock(Mutex_);
    return Running_;
}

int OfficeProcess::ExitStatus() const {
    std::lock_guard Lock(Mutex_);
    return ExitStatus_;
}

pid_t OfficeProcess::Pid() const {
    std::lock_guard Lock(Mutex_);
    return Pid_;
}

bool OfficeProcess::WaitForExit(std::chrono::milliseconds Timeout) {
    std::unique_lock Lock(Mutex_);
    return Changed_.wait_for(Lock, Timeout, [&] { return !Running_; });
}

std::string OfficeProcess::ConnectionUrl() const {
    return "uno:pipe,name=" + PipeName_ + ";urp;StarOffice.ComponentContext";
}

void OfficeProcess::WatchdogLoop() {
    std::unique_lock Lock(Mutex_);
    while (!Quit_) {
        if (!Armed_) {
            Changed_.wait(Lock);
            continue;
        }
        const auto When = Deadline_;
        Changed_.wait_until(Lock, When);
        if (Armed_ && Deadline_ == When && std::chrono::steady_clock::now() >= When) {
            Armed_ = false;
            TimedOut_ = true;
            if (Running_ && Pid_ > 0) ::kill(-Pid_, SIGKILL);
        }
    }
}

OfficeProcess::Deadline::Deadline(OfficeProcess& Owner, std::chrono::milliseconds Timeout) : Owner_(Owner) {
    {
        std::lock_guard Lock(Owner_.Mutex_);
        Owner_.Armed_ = true;
        Owner_.TimedOut_ = false;
        Owner_.Deadline_ = std::chrono::steady_clock::now() + Timeout;
    }
    Owner_.Changed_.notify_all();
}

OfficeProcess::Deadline::~Deadline() {
    {
        std::lock_guard Lock(Owner_.Mutex_);
        Owner_.Armed_ = false;
    }
    Owner_.Changed_.notify_all();
}

bool OfficeProcess::Deadline::TimedOut() const {
    std::lock_guard Lock(Owner_.Mutex_);
    return Owner_.TimedOut_;
}

void OfficeProcess::SweepLeftovers(const std::string& Root) {
    std::error_code Ec;
    for (const auto& Entry : fs::directory_iterator(Root, Ec)) {
        const std::string Leaf = Entry.path().filename().string();
        const std::string Folder = Entry.path().string() + "/";
        if (Leaf.starts_with("new-")) {
            // Half-built by a run killed while starting; one being built now is young.
            auto Age = fs::file_time_type::clock::now() - fs::last_write_time(Entry.path(), Ec);
            if (!Ec && Age > std::chrono::minutes(1)) fs::remove_all(Entry.path(), Ec);
            continue;
        }
        if (!Leaf.starts_with("run-")) continue;
        const int Fd = ::open((Folder + "lock").c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0) continue;
        const bool Stale = ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
        if (Stale) {
            // An office of that run may have outlived it; kill it only when its
            // command line names this very folder, so nothing else is touched.
            const pid_t Pid = std::atoi(ReadWholeFile(Folder + "office.pid").c_str());
            bool Killed = false;
            if (Pid > 1) {
                const std::string Cmdline = ReadWholeFile("/proc/" + std::to_string(Pid) + "/cmdline");
                // The pipe name is matched whole: another run's may begin with it.
                if (Cmdline.find(Folder + "profile") != std::string::npos ||
                    Cmdline.find("name=" + PipeNameFor(Leaf) + ";") != std::string::npos)
                    Killed = ::kill(Pid, SIGKILL) == 0;
            }
            fs::remove(PipePath(PipeNameFor(Leaf)), Ec);
            // An office just killed lets go of its pipes a moment later.
            RemoveRecordedPipes(PipeRecordIn(Folder), Killed ? std::chrono::seconds(2) : std::chrono::seconds(0));
            fs::remove_all(Entry.path(), Ec);
        }
        ::close(Fd);
    }
}

} // namespace vellora
