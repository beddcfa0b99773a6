#include "platform/office/libreoffice/OfficeProcess.h"

#include <signal.h>

namespace vellora {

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

} // namespace vellora
