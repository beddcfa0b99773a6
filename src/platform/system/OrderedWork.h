// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/PlatformError.h"

namespace vellora {

// Taking from work that was cancelled before the item was done.
class WorkCancelled : public EPlatformError {
public:
    WorkCancelled() : EPlatformError("The work was cancelled") {}
};

// Items 0 .. Count - 1 worked on by a few threads while one consumer takes the
// results strictly in order. A worker starts item I only while I is fewer than
// Ahead items past the one the consumer takes next, so at most Ahead results wait
// in memory however slow the consumer is. An item's exception is rethrown when the
// consumer takes that item, so the user sees the first failure in order, as if the
// work had run on one thread; once an item has failed no new item starts.
//
// Each worker thread calls MakeWorker once, on its own thread, for the state it
// alone uses (a renderer of its own, say); an exception from it becomes the result
// of the item that thread would have done.
template <class Result>
class OrderedWork {
public:
    using Work = std::function<Result(int Index)>;

    OrderedWork(int Count, int Workers, int Ahead, std::function<Work()> MakeWorker)
        : Count_(std::max(Count, 0)), Ahead_(std::max(Ahead, 1)), MakeWorker_(std::move(MakeWorker)) {
        const int Threads = std::clamp(Workers, 1, std::max(Count_, 1));
        Threads_.reserve(static_cast<std::size_t>(Threads));
        try {
            for (int I = 0; I < Threads; ++I) Threads_.emplace_back([this] { RunWorker(); });
        } catch (...) {
            StopAndJoin();
            throw;
        }
    }

    // Cancels what has not started and waits for what has.
    ~OrderedWork() { StopAndJoin(); }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The next item's result, waiting for it; rethrows the item's exception, and
    // throws WorkCancelled for an item that never started (cancelled, or after a
    // failure), or
    // std::out_of_range past the last item.
    Result Take() {
        std::unique_lock Lock(Mutex_);
        if (Taken_ >= Count_) throw std::out_of_range("No work is left to take");
        if (FailureTaken_) throw WorkCancelled();
        const int Index = Taken_;
        Changed_.wait(Lock, [&] { return Done_.count(Index) > 0 || ((Cancelled_ || Failed_) && Index >= Started_); });
        const auto Found = Done_.find(Index);
        if (Found == Done_.end()) throw WorkCancelled();
        Slot Item = std::move(Found->second);
        Done_.erase(Found);
        ++Taken_;
        if (Item.Error) {
            // What comes after a failure is never placed: the rest is dropped.
            FailureTaken_ = Cancelled_ = true;
            Done_.clear();
        }
        Lock.unlock();
        Changed_.notify_all();
        if (Item.Error) std::rethrow_exception(Item.Error);
        return std::move(*Item.Value);
    }

    // No item starts after this; items under way finish and can still be taken.
    void Cancel() {
        {
            const std::lock_guard Lock(Mutex_);
            Cancelled_ = true;
        }
        Changed_.notify_all();
    }

private:
    void StopAndJoin() {
        Cancel();
        for (std::thread& Thread : Threads_) Thread.join();
    }

    struct Slot {
        std::optional<Result> Value;
        std::exception_ptr Error;
    };

    void RunWorker() {
        Work DoItem;
        std::exception_ptr SetUpError;
        try {
            DoItem = MakeWorker_();
        } catch (...) {
            SetUpError = std::current_exception();
        }
        for (;;) {
            int Index = 0;
            {
                std::unique_lock Lock(Mutex_);
                Changed_.wait(Lock, [&] { return Stopping() || Started_ < Taken_ + Ahead_; });
                if (Stopping()) return;
                Index = Started_++;
            }
            Slot Item;
            if (SetUpError) {
                Item.Error = SetUpError;
            } else {
                try {
                    Item.Value.emplace(DoItem(Index));
                } catch (...) {
                    Item.Error = std::current_exception();
                }
            }
            {
                const std::lock_guard Lock(Mutex_);
                if (Item.Error) Failed_ = true;
                Done_.emplace(Index, std::move(Item));
            }
            Changed_.notify_all();
            if (SetUpError) return;
        }
    }

    // Called with the mutex held.
    bool Stopping() const { return Cancelled_ || Failed_ || Started_ >= Count_; }

    const int Count_;
    const int Ahead_;
    std::function<Work()> MakeWorker_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    int Started_ = 0; // items handed to a worker
    int Taken_ = 0;   // items the consumer has taken
    bool Cancelled_ = false;
    bool Failed_ = false;
    bool FailureTaken_ = false;
    std::map<int, Slot> Done_;
    std::vector<std::thread> Threads_;
};

} // namespace vellora
