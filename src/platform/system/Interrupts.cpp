// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <thread>

namespace vellora {

namespace {

struct Registry {
    std::recursive_mutex Mutex; // held by a hold, a registration or the clean-ups themselves
    unsigned long Next = 1;
    std::map<unsigned long, std::function<void()>> Actions[2]; // by stage
};

Registry& TheRegistry() {
    static Registry* const Instance = new Registry; // lives until _exit, never destroyed under a running clean-up
    return *Instance;
}

sigset_t EndingSignals() {
    sigset_t Set;
    sigemptyset(&Set);
    sigaddset(&Set, SIGINT);
    sigaddset(&Set, SIGTERM);
    sigaddset(&Set, SIGHUP);
    return Set;
}

[[noreturn]] void CleanUpAndEnd(int Signal) {
    Registry& R = TheRegistry();
    // Held to the end: no clean-up is unregistered (nor its owner destroyed) while it runs.
    R.Mutex.lock();
    for (auto& Stage : R.Actions) {
        for (auto It = Stage.rbegin(); It != Stage.rend(); ++It) {
            try {
                It->second();
            } catch (...) {}
        }
    }
    ::_exit(128 + Signal);
}

} // namespace

InterruptCleanup::InterruptCleanup(std::function<void()> Action, Stage When) {
    Registry& R = TheRegistry();
    const std::lock_guard Lock(R.Mutex);
    Id_ = R.Next++;
    R.Actions[static_cast<int>(When)].emplace(Id_, std::move(Action));
}

InterruptCleanup::~InterruptCleanup() {
    Registry& R = TheRegistry();
    const std::lock_guard Lock(R.Mutex);
    for (auto& Stage : R.Actions) Stage.erase(Id_);
}

InterruptHold::InterruptHold() {
    TheRegistry().Mutex.lock();
}

InterruptHold::~InterruptHold() {
    TheRegistry().Mutex.unlock();
}

void EndCleanlyOnSignals() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        const sigset_t Set = EndingSignals();
        ::pthread_sigmask(SIG_BLOCK, &Set, nullptr);
        std::thread([Set] {
            int Signal = 0;
            while (::sigwait(&Set, &Signal) != 0) {}
            CleanUpAndEnd(Signal);
        }).detach();
    });
}

} // namespace vellora
