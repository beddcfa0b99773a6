// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/OfficePipes.h"
#include "platform/office/libreoffice/OfficeProcessProbes.h"
#include "platform/office/libreoffice/OfficeProfile.h"
#include "platform/office/libreoffice/OfficeRunFolder.h"
#include "platform/system/Interrupts.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ScopeExit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#ifndef VELLORA_LO_PROGRAM_DIR
#define VELLORA_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace vellora {
namespace fs = std::filesystem;

namespace {

std::string ResolveProgram(const OfficeOptions& Options) {
    if (!Options.Program.empty()) return Options.Program;
    if (const char* Env = std::getenv("VELLORA_OFFICE_PROGRAM"); Env && *Env) return Env;
    return VELLORA_LO_PROGRAM_DIR "/soffice.bin";
}

} // namespace

OfficeProcess::OfficeProcess(OfficeOptions Options) : Options_(std::move(Options)) {
    Options_.Program = ResolveProgram(Options_);
    TempFolder_ = OfficeTempFolderOf(Options_);
    Options_.RootFolder = OfficeRootOf(Options_);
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
        if (::mkdir(Options_.RootFolder.c_str(), 0700) != 0 && errno != EEXIST)
            throw OfficeStartFailure(TempFolder_, errno);
        try {
            EnsurePrivateFolder(Options_.RootFolder);
        } catch (const std::exception& E) {
            throw OfficeFolderError(std::string("Cannot use the office's private folder: ") + E.what());
        }
    };
    EnsureRoot();
    bool Spawned = false;
    // A start that fails (a full disk, say) leaves no empty root behind; one that
    // other runs use is not empty and stays.
    const ScopeExit LeaveNoEmptyRoot([&] {
        if (!Spawned) ::rmdir(Options_.RootFolder.c_str());
    });
    SweepLeftovers(Options_.RootFolder);

    // Built under a name the sweep ignores and renamed once locked, so a sweep
    // running beside us never sees our folder unlocked.
    const std::string Leaf = "run-" + UniqueRunLeaf();
    const std::string Building = Options_.RootFolder + "new-" + Leaf + "/";
    // mkdir makes it 0700 whatever the umask, and never recreates a root that
    // another run's Stop removed meanwhile with the umask's wider permissions.
    for (int Attempt = 1; ::mkdir(Building.c_str(), 0700) != 0; ++Attempt) {
        if (errno != ENOENT || Attempt == 3) throw OfficeStartFailure(TempFolder_, errno);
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
    for (const char* Folder : {"tmp", "slash-tmp", "view", "documents", "home/run"})
        if (!Ec) fs::create_directories(Building + Folder, Ec);
    if (Ec) throw OfficeStartFailure(TempFolder_, Ec.value());
    // Locked before it takes its name: a sweep that finds this folder's "lock"
    // unlocked knows the run building it is gone (killed while a batch's other
    // offices ran, say).
    LockFd_ = ::open((Building + "lock.new").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (LockFd_ < 0) throw OfficeStartFailure(TempFolder_, errno);
    if (::flock(LockFd_, LOCK_EX | LOCK_NB) != 0)
        throw OfficeError("Cannot lock the office's private folder " + Building);
    if (::rename((Building + "lock.new").c_str(), (Building + "lock").c_str()) != 0)
        throw OfficeStartFailure(TempFolder_, errno);
    if (const int Error = SeedProfile(Building + "profile/user/", Options_.Offline); Error != 0)
        throw OfficeStartFailure(TempFolder_, Error);
    Folder_ = Options_.RootFolder + Leaf + "/";
    fs::rename(Building, Folder_, Ec);
    if (Ec) {
        Folder_.clear();
        throw OfficeStartFailure(TempFolder_, Ec.value());
    }
    Built = true;
    PipeName_ = OfficePipeNameFor(Leaf);
    // Both pipes the office makes in /tmp are known before it starts, so even a
    // start that fails leaves neither behind.
    vellora::RecordPipes(OfficePipeRecordIn(Folder_),
                         {OfficePipePath(PipeName_), SingleInstancePipePath(ProfileUrl())});

    if (!Watchdog_.joinable()) Watchdog_ = std::thread([this] { WatchdogLoop(); });
    TryNamespace_ = Options_.Offline && Options_.OwnNetworkNamespace;
    Spawn();
    Spawned = true;
}

std::string OfficeProcess::ProfileUrl() const {
    return OfficeFileUrl(Folder_ + "profile");
}

void OfficeProcess::Restart() {
    const InterruptHold Hold;
    KillGroup();
    if (Keeper_.joinable()) Keeper_.join();
    Spawn();
}

void OfficeProcess::RecordPipes() {
    if (Folder_.empty()) return;
    auto Pipes = RecordedPipes(OfficePipeRecordIn(Folder_));
    for (auto& Pipe : ListeningPipesOf(Pid()))
        if (std::find(Pipes.begin(), Pipes.end(), Pipe) == Pipes.end()) Pipes.push_back(std::move(Pipe));
    vellora::RecordPipes(OfficePipeRecordIn(Folder_), Pipes);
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
        fs::remove(OfficePipePath(PipeName_), Ec);
        RemoveRecordedPipes(OfficePipeRecordIn(Folder_));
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
    return IsRunning() ? ResidentBytesOf(Pid()) : 0;
}

bool OfficeProcess::NetworkIsolated() const {
    return NetworkIsolated_;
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

} // namespace vellora
