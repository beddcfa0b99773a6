// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/system/ProcessorCores.h"

namespace vellora::cli {

// Spreads conversions over worker threads and gives their outcomes back in the order they finish.
// Start puts a task in an idle worker's slot; that worker's loop takes it, converts outside the
// lock and queues the outcome for WaitForAny. One mutex guards the slots, busy flags, queue and
// count, and one condition variable serves both the workers and the caller. Destroying the pool
// joins the threads, and outcomes not fetched by then are dropped with it.
std::string WorkerFolder(const std::string& Folder, int Index) {
    if (Index == 0) return Folder;
    std::string Base = Folder;
    while (Base.size() > 1 && Base.back() == '/') Base.pop_back();
    return Base + "-job" + std::to_string(Index + 1) + "/";
}

// With 8 usable cores and 3 workers, each conversion gets 8 / 3 = 2 page workers. With 2 cores and
// 4 workers the division gives 0, raised to 1 because 0 would leave the number to the conversion.
BatchPool::BatchPool(int Workers, std::string WorkFolder, IOfficeBridge* Office, const OfficeMaker& MakeOffice) {
    // A given office serves one conversion at a time.
    const int Count = Office ? 1 : std::max(Workers, 1);
    for (int I = 0; I < Count; ++I) {
        auto Each = std::make_unique<Worker>();
        Each->WorkFolder = WorkerFolder(WorkFolder, I);
        if (!Office && MakeOffice) Each->OwnOffice = MakeOffice();
        Each->Office = Office ? Office : Each->OwnOffice.get();
        Workers_.push_back(std::move(Each));
    }
    // Documents converted at once share the cores rather than each taking them all.
    if (Count > 1) PageWorkers_ = std::max(1, UsableCores() / Count);
    // Threads start only once the worker list and PageWorkers_ are final, since Work reads
    // PageWorkers_ without the lock.
    for (auto& Each : Workers_) Each->Thread = std::thread([this, Self = Each.get()] { Work(*Self); });
}

std::vector<std::string> BatchPool::OtherWorkFolders() const {
    std::vector<std::string> Folders;
    for (std::size_t I = 1; I < Workers_.size(); ++I) Folders.push_back(Workers_[I]->WorkFolder);
    return Folders;
}

BatchPool::~BatchPool() {
    {
        // The flag is set under the lock so that a worker between testing its condition and
        // falling asleep cannot miss the wake-up.
        std::unique_lock Lock(Mutex_);
        Ending_ = true;
    }
    Changed_.notify_all();
    for (auto& Each : Workers_) Each->Thread.join();
}

std::size_t BatchPool::Unfinished() {
    const std::lock_guard Lock(Mutex_);
    return Unfinished_;
}

void BatchPool::Start(std::size_t Ticket, ConversionRequest Request, ConversionContext Checked) {
    {
        const std::lock_guard Lock(Mutex_);
        const auto Idle = std::find_if(Workers_.begin(), Workers_.end(), [](const auto& Each) { return !Each->Busy; });
        if (Idle == Workers_.end()) throw std::logic_error("BatchPool::Start with every worker busy");
        (*Idle)->Busy = true;
        (*Idle)->Next = std::make_unique<Task>(Task{Ticket, std::move(Request), std::move(Checked)});
        ++Unfinished_;
    }
    // Waking just one thread could pick a worker whose slot is empty; it would sleep again and the
    // task would stay unstarted.
    Changed_.notify_all();
}

std::pair<std::size_t, ConversionOutcome> BatchPool::WaitForAny() {
    std::unique_lock Lock(Mutex_);
    // With nothing started, no outcome could ever arrive and the wait below would not end.
    if (Unfinished_ == 0) throw std::logic_error("BatchPool::WaitForAny with nothing started");
    Changed_.wait(Lock, [this] { return !Finished_.empty(); });
    auto Done = std::move(Finished_.front());
    Finished_.pop_front();
    --Unfinished_;
    return Done;
}

void BatchPool::Work(Worker& Self) {
    for (;;) {
        std::unique_ptr<Task> Mine;
        {
            std::unique_lock Lock(Mutex_);
            Changed_.wait(Lock, [&] { return Self.Next || Ending_; });
            // The slot is looked at before the ending flag counts, so a task handed over before
            // the pool ends is still carried out.
            if (!Self.Next) break;
            Mine = std::move(Self.Next);
        }
        // These replace whatever the caller's context held, so no two workers share a working
        // folder.
        Mine->Context.WorkFolder = Self.WorkFolder;
        Mine->Context.Office = Self.Office;
        Mine->Context.PageWorkers = PageWorkers_;
        // The job turns every failure into its outcome.
        ConversionOutcome Outcome = PerformConversion(Mine->Request, Mine->Context);
        {
            const std::lock_guard Lock(Mutex_);
            Finished_.emplace_back(Mine->Ticket, std::move(Outcome));
            // Cleared under the same lock that queues the outcome, so a caller who gets it from
            // WaitForAny finds this worker idle and can call Start at once.
            Self.Busy = false;
        }
        Changed_.notify_all();
    }
    // Ended here, by the thread that started it, and beside the others' endings.
    Self.OwnOffice.reset();
}

} // namespace vellora::cli
