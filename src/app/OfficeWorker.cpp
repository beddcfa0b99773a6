// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OfficeWorker.h"

namespace vellora {

TOfficeWorker::TOfficeWorker(OfficeFactory MakeOffice)
    : MakeOffice_(std::move(MakeOffice)), Thread_([this] { Loop(); }) {}

TOfficeWorker::~TOfficeWorker() {
    Post([this] {
        if (Office_) Office_->Shutdown();
        Office_.reset();
    });
    {
        const std::lock_guard Lock(Mutex_);
        Stopping_ = true;
    }
    Wake_.notify_one();
    Thread_.join();
}

void TOfficeWorker::WarmUp() {
    if (!MakeOffice_ || WarmUpQueued_.exchange(true)) return;
    Post([this] {
        WarmUpQueued_ = false;
        try {
            if (IOfficeBridge* Bridge = Office()) Bridge->Start();
        } catch (...) {
            // The conversion that needs the office will say what is wrong.
        }
    });
}

void TOfficeWorker::Run(bool NeedsOffice, Job Task) {
    Post([this, NeedsOffice, Task = std::move(Task)] {
        IOfficeBridge* Bridge = nullptr;
        std::string WhyNone;
        if (NeedsOffice) {
            try {
                Bridge = Office();
            } catch (const std::exception& Error) {
                // Making the bridge failed (its module is missing, say); the task says why.
                WhyNone = Error.what();
            } catch (...) {}
        }
        Task(Bridge, WhyNone);
        if (Bridge) KeepWarm(*Bridge);
    });
}

void TOfficeWorker::KeepWarm(IOfficeBridge& Bridge) {
    {
        // A task waiting next opens its own document (recycling first when due) or
        // ends the office: a fresh start now would only be in its way.
        const std::lock_guard Lock(Mutex_);
        if (Stopping_ || !Tasks_.empty()) return;
    }
    try {
        Bridge.Refresh();
    } catch (...) {
        // As for the early start: the next conversion that needs the office reports it.
    }
}

void TOfficeWorker::Post(std::function<void()> Task) {
    {
        const std::lock_guard Lock(Mutex_);
        Tasks_.push_back(std::move(Task));
    }
    Wake_.notify_one();
}

void TOfficeWorker::Loop() {
    for (;;) {
        std::function<void()> Task;
        {
            std::unique_lock Lock(Mutex_);
            Wake_.wait(Lock, [this] { return Stopping_ || !Tasks_.empty(); });
            if (Tasks_.empty()) return;
            Task = std::move(Tasks_.front());
            Tasks_.pop_front();
        }
        try {
            Task();
        } catch (...) {
            // Tasks report their own failures; nothing may end this thread early.
        }
    }
}

IOfficeBridge* TOfficeWorker::Office() {
    if (!Office_ && MakeOffice_) Office_ = MakeOffice_();
    return Office_.get();
}

} // namespace vellora
