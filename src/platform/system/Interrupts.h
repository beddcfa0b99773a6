// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace vellora {

// What must not outlive a run ended by SIGINT, SIGTERM or SIGHUP: half-written
// files, the working folder, our office. Clean-ups are registered for as long as
// what they undo exists; on such a signal they run on a thread of their own, those
// that stop processes before those that remove files (a process still running could
// write again where files were removed), each stage newest first; the program then
// ends with status 128 + the signal's number (130, 143, 129).
class InterruptCleanup {
public:
    enum class Stage { StopProcesses, RemoveFiles };
    explicit InterruptCleanup(std::function<void()> Action, Stage When = Stage::RemoveFiles);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

private:
    unsigned long Id_;
};

// Holds off the clean-ups of an interruption while alive, and blocks for good once
// they have begun (the program ends with them). A file created and registered for
// removal under one hold is never left behind by an interruption between the two, and
// a file put in place under one is never put there while the clean-ups run. Holds
// nest on one thread.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
};

// Routes the three signals to the clean-ups. Call it first in main, before any other
// thread starts, so that every thread leaves the signals to the one that waits for
// them. Programs that never call it keep the default behaviour (and their
// registered clean-ups simply never run).
void EndCleanlyOnSignals();

} // namespace vellora
