// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/office/OfficeBridge.h"
#include "platform/system/Interrupts.h"

namespace vellora {

// Our own office process: a private folder (profile, temporary files, log, lock),
// one soffice.bin in its own process group, a watchdog that kills that group when a
// call overruns, and nothing left behind when we end. Knows nothing of UNO.
class OfficeProcess {
public:
    // The folder under which runs with Options keep their private folders, ending
    // with '/'.
    static std::string RootFolderOf(const OfficeOptions& Options);

    explicit OfficeProcess(OfficeOptions Options);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Sweeps leftovers of killed runs, makes the private folder and starts the
    // office. Throws OfficeError when the program cannot be started.
    void Start();
    // Starts the program again in the same private folder (a fresh profile makes
    // the first start end at once with a request to restart).
    void Restart();
    // Asks nothing: kills the process group, reaps it and removes the private folder.
    void Stop();

    // Copies the document Path into the run folder, where the office opens it:
    // it then finds nothing beside it, and nothing of the user's is open in it.
    // Returns the copy's path; throws OfficeError naming Path and the cause.
    std::string CopyIn(const std::string& Path);

    // Notes the pipes in /tmp our running office listens on (once it answers),
    // so Stop, or a sweep after we were killed, removes them when it is gone.
    void RecordPipes();

    bool IsRunning() const;
    // The running office's resident memory in bytes, or 0 when unknown.
    std::size_t ResidentBytes() const;
    // Whether the office came close to its memory limit (a document it failed on
    // then failed for want of memory). Sampled while a Deadline lives, so it still
    // tells after the office ended.
    bool NearMemoryLimit();
    // The memory limit the system holds the office to, in bytes.
    std::size_t MemoryLimit() const;
    // Kills the office now; the next document starts a new one.
    void Kill() { KillGroup(); }

    // Whether the office runs in a network namespace of its own.
    bool NetworkIsolated() const;
    // Whether the office sees only the system, its run folder and its own /tmp
    // (OfficeFileView.h); documents must then be copied into the run folder.
    bool FilesIsolated() const { return FilesIsolated_; }
    // A sentence saying why the office could not start when the cause lies with
    // its temporary folder (a full disk), or "".
    std::string StartTrouble() const;
    // A sentence saying that the disk holding the office's folder is full, so the
    // office could not finish What, or "" when it is not.
    std::string FullDiskWhile(const std::string& What) const;
    // Exit status as waitpid reports it; meaningful once IsRunning() is false.
    int ExitStatus() const;
    pid_t Pid() const;
    // Waits until the process has ended or Timeout passed; true when it ended.
    bool WaitForExit(std::chrono::milliseconds Timeout);

    const OfficeOptions& Options() const { return Options_; }
    void SetCallTimeout(std::chrono::milliseconds Timeout) { Options_.CallTimeout = Timeout; }
    // The UNO address our office accepts connections on.
    std::string ConnectionUrl() const;
    const std::string& PrivateFolder() const { return Folder_; }

    // What shows the office moving on while a Deadline lives: its reports of
    // progress (NoteProgress) and, when asked for, any writing it does.
    enum class Moving { Reporting, ReportingOrWriting };

    // While a Deadline lives, the watchdog kills the office when Timeout passes
    // without it moving on (see Moving); a blocked call then fails at once and
    // TimedOut() tells why.
    class Deadline {
    public:
        Deadline(OfficeProcess& Owner, std::chrono::milliseconds Timeout, Moving Shown = Moving::Reporting);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;
        bool TimedOut() const;

    private:
        OfficeProcess& Owner_;
    };

    // The office reported progress: a living Deadline starts its time again.
    void NoteProgress();
    // Whether the system tells how much the running office writes, so that its
    // writing can show it moving on.
    bool WritingCanBeWatched() const;

    // Removes private folders and pipes of earlier runs under Root that no live
    // run holds, killing an office of ours still running there; the pipes it
    // recorded go too once no process holds them.
    static void SweepLeftovers(const std::string& Root);

private:
    void Spawn();
    std::string ProfileUrl() const;
    void KillGroup();
    // Registers the stopping of the office and the removal of its folder for an
    // interruption of the program (Ctrl-C); Stop takes them back.
    void CleanUpOnInterrupt();
    void WatchdogLoop();

    OfficeOptions Options_;
    // The folder the user knows as the temporary one ($TMPDIR), for messages.
    std::string TempFolder_;
    std::string Folder_; // ends with '/'
    bool TryNamespace_ = true;
    bool NetworkIsolated_ = false;
    bool FilesIsolated_ = false;
    std::string PipeName_;
    int LockFd_ = -1;
    int DocumentsCopied_ = 0;

    mutable std::mutex Mutex_;
    std::condition_variable Changed_;
    pid_t Pid_ = -1;
    bool Running_ = false;
    int ExitStatus_ = 0;
    std::thread Keeper_; // forks the office and lives as long as it does

    std::chrono::steady_clock::time_point Deadline_{};
    std::chrono::milliseconds ArmedFor_{};
    bool Armed_ = false;
    bool WritingMoves_ = false;
    // The bytes the office had written when the watchdog last looked, and which office.
    std::optional<std::uint64_t> LastWritten_;
    pid_t LastWriter_ = -1;
    bool TimedOut_ = false;
    std::size_t PeakAddressSpace_ = 0; // of the running office, sampled by the watchdog
    bool Quit_ = false;
    std::thread Watchdog_;
    std::unique_ptr<InterruptCleanup> StopOnInterrupt_;
    std::unique_ptr<InterruptCleanup> RemoveOnInterrupt_;
};

} // namespace vellora
