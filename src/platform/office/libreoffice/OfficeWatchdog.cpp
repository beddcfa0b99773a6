// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcess.h"

#include "platform/office/libreoffice/OfficeProcessProbes.h"

#include <signal.h>

#include <algorithm>

namespace vellora {

// Puts a time limit on work done by the office process and records the peak of its address space.
// A Deadline object arms the limit when constructed and disarms it when destroyed; in between,
// NoteProgress or a growing count of written bytes pushes it back. WatchdogLoop sleeps on
// Changed_, and when the limit passes it sets TimedOut_ and kills the office. These fields are
// shared under Mutex_, and arming, disarming and progress notify Changed_ so that the loop looks
// again.
void OfficeProcess::WatchdogLoop() {
    std::unique_lock Lock(Mutex_);
    while (!Quit_) {
        if (!Armed_) {
            Changed_.wait(Lock);
            continue;
        }
        // Kept to compare with Deadline_ after the wait: a limit that was moved meanwhile has not
        // expired, even if the old time has passed.
        const auto When = Deadline_;
        // Woken often to note how much memory the office takes, which tells after
        // a crash whether it ran out of it.
        Changed_.wait_until(Lock, std::min(When, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
        if (Running_ && Pid_ > 0) {
            const pid_t Office = Pid_;
            const bool Writing = Armed_ && WritingMoves_;
            // The probes run without the lock, so arming and progress calls need not wait for
            // them. Pid_ and Armed_ may change meanwhile, hence the second check of both
            // afterwards.
            Lock.unlock();
            const std::size_t Peak = PeakAddressSpaceOf(Office);
            const auto Written = Writing ? BytesWrittenBy(Office) : std::nullopt;
            Lock.lock();
            if (Pid_ == Office) PeakAddressSpace_ = std::max(PeakAddressSpace_, Peak);
            if (Pid_ == Office && Armed_ && WritingMoves_ && Written) {
                // The first sample after arming only sets the base, because arming clears
                // LastWritten_. With a limit of 60 s, growth seen at 50 s moves the deadline to
                // 110 s.
                if (LastWriter_ == Office && LastWritten_ && *Written > *LastWritten_)
                    Deadline_ = std::max(Deadline_, std::chrono::steady_clock::now() + ArmedFor_);
                LastWritten_ = Written;
                LastWriter_ = Office;
            }
        }
        if (Armed_ && Deadline_ == When && std::chrono::steady_clock::now() >= When) {
            Armed_ = false;
            TimedOut_ = true;
            // A negative pid signals the whole process group. Pid_ must be above 0, since kill
            // with 0 would hit our own group.
            if (Running_ && Pid_ > 0) ::kill(-Pid_, SIGKILL);
        }
    }
}

bool OfficeProcess::WritingCanBeWatched() const {
    return BytesWrittenBy(Pid()).has_value();
}

OfficeProcess::Deadline::Deadline(OfficeProcess& Owner, std::chrono::milliseconds Timeout, Moving Shown)
    : Owner_(Owner) {
    {
        std::lock_guard Lock(Owner_.Mutex_);
        Owner_.Armed_ = true;
        Owner_.WritingMoves_ = Shown == Moving::ReportingOrWriting;
        Owner_.LastWritten_.reset();
        Owner_.TimedOut_ = false;
        Owner_.Deadline_ = std::chrono::steady_clock::now() + Timeout;
        Owner_.ArmedFor_ = Timeout;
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

void OfficeProcess::NoteProgress() {
    {
        std::lock_guard Lock(Mutex_);
        if (!Armed_) return;
        Deadline_ = std::max(Deadline_, std::chrono::steady_clock::now() + ArmedFor_);
    }
    Changed_.notify_all();
}

bool OfficeProcess::NearMemoryLimit() {
    const std::size_t Now = IsRunning() ? PeakAddressSpaceOf(Pid()) : 0;
    std::lock_guard Lock(Mutex_);
    PeakAddressSpace_ = std::max(PeakAddressSpace_, Now);
    // Within a tenth of it: the allocation that failed was larger than what was left.
    const std::size_t Limit = OfficeMemoryLimit(Options_);
    // With a limit of 1000, a peak of 900 already counts as near.
    return PeakAddressSpace_ >= Limit - Limit / 10;
}

std::size_t OfficeProcess::MemoryLimit() const {
    return OfficeMemoryLimit(Options_);
}

bool OfficeProcess::Deadline::TimedOut() const {
    std::lock_guard Lock(Owner_.Mutex_);
    return Owner_.TimedOut_;
}

} // namespace vellora
