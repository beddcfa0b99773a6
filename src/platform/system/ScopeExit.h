// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace vellora {

// Runs a clean-up when the scope ends, whichever way it ends; an error the clean-up
// itself raises is dropped, since the first error is the one to report.
template <class F>
class ScopeExit {
public:
    explicit ScopeExit(F Action) : Action_(std::move(Action)) {}
    ~ScopeExit() {
        try {
            Action_();
        } catch (...) {}
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F Action_;
};

} // namespace vellora
