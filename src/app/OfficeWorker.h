// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/office/OfficeBridge.h"

namespace vellora {

// The window's one background thread: it runs the conversions, one after another,
// and owns the office they use. The office bridge is not thread-safe; only this
// thread ever calls it, so the early start and a conversion never meet.
class TOfficeWorker {
public:
    using OfficeFactory = std::function<std::unique_ptr<IOfficeBridge>()>;

    // MakeOffice makes the office on first use (on the worker); empty means there is
    // none and tasks needing one get null.
    explicit TOfficeWorker(OfficeFactory MakeOffice);
    // Lets queued tasks finish, ends the office, then the thread.
    ~TOfficeWorker();
    TOfficeWorker(const TOfficeWorker&) = delete;
    TOfficeWorker& operator=(const TOfficeWorker&) = delete;

    // Starts the office in the background unless it runs or a start is queued, so a
    // conversion later finds it ready. A failed start stays quiet: the conversion
    // that needs the office reports it.
    void WarmUp();

    // Runs Task on the worker after what is queued before it, giving it the office
    // (made now if needed) when NeedsOffice, else null, and when an office was needed
    // but cannot be made, the sentence saying why. Task handles its own errors.
    // After a task that had the office, the office is recycled there and then when
    // it is due (as the command line's is between documents) or started again when
    // it has ended, unless more is queued, so the next conversion finds it warm.
    using Job = std::function<void(IOfficeBridge* Office, const std::string& WhyNoOffice)>;
    void Run(bool NeedsOffice, Job Task);

private:
    void Post(std::function<void()> Task);
    void Loop();
    IOfficeBridge* Office();
    void KeepWarm(IOfficeBridge& Bridge);

    OfficeFactory MakeOffice_;
    std::unique_ptr<IOfficeBridge> Office_; // the worker's alone
    std::atomic<bool> WarmUpQueued_{false};
    std::mutex Mutex_;
    std::condition_variable Wake_;
    std::deque<std::function<void()>> Tasks_;
    bool Stopping_ = false;
    std::thread Thread_;
};

} // namespace vellora
