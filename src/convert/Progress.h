// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellora {

// Progress of a long conversion. The window shows it in its status bar, the command
// line on the terminal; tests record the calls. Drivers call it on whatever thread
// runs the conversion: in the window that is its worker thread, so the window's
// implementation only queues the values to the GUI thread and never touches a
// widget itself.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void ProgressStart(int Steps) = 0;
    // Returns true when the caller should stop its loop.
    virtual bool ProgressStep(int Delta) = 0;
    virtual void ProgressEnd() = 0;
};

// One conversion's use of the display (none when Progress is null): started by
// Start, stepped by Step, and ended once, by End or when the scope ends, whichever
// way it ends, so no failure leaves a progress bar behind.
class ProgressScope {
public:
    explicit ProgressScope(IProgress* Progress) : Progress_(Progress) {}
    ~ProgressScope() { End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void Start(int Steps) {
        End();
        if (Progress_) Progress_->ProgressStart(Steps);
        Started_ = true;
    }
    // Returns true when the caller should stop its loop.
    bool Step(int Delta = 1) { return Progress_ && Started_ && Progress_->ProgressStep(Delta); }
    void End() {
        if (Progress_ && Started_) Progress_->ProgressEnd();
        Started_ = false;
    }

private:
    IProgress* Progress_;
    bool Started_ = false;
};

} // namespace vellora
