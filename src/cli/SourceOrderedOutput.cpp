// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SourceOrderedOutput.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "cli/CliPrompt.h"

namespace vellora::cli {

// Puts the output of sources converted in parallel into source order. Write wraps its text in an
// action for Then, which runs it at once for the entry at Head_ and queues it for a later one.
// Close marks an entry, and Advance moves Head_ on, runs the next entry's queue and shows its
// progress. Prompts go through Write; progress calls keep their own state and reach the display
// only at the head. Mutex_ guards all this and is recursive because queued actions may call Write
// while it is held.
class SourceOrderedOutput::EntryPrompt final : public IPrompt {
public:
    EntryPrompt(SourceOrderedOutput& Output, std::size_t Number) : Output_(Output), Number_(Number) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override {
        // The text is collected first and written as one piece in the entry's place. The answer
        // returns at once, even while that text still waits.
        std::ostringstream Said;
        const bool Answer = CliPrompt(Output_.Yes_, Said).ConfirmBox(Text, Caption);
        if (!Said.str().empty()) Output_.Write(Number_, true, Said.str());
        return Answer;
    }
    void ShowInformation(const std::string& Text) override {
        std::ostringstream Said;
        CliPrompt(Output_.Yes_, Said).ShowInformation(Text);
        Output_.Write(Number_, true, Said.str());
    }

private:
    SourceOrderedOutput& Output_;
    std::size_t Number_;
};

class SourceOrderedOutput::EntryProgress final : public IProgress {
public:
    EntryProgress(SourceOrderedOutput& Output, std::size_t Number) : Output_(Output), Number_(Number) {}
    void ProgressStart(int Steps) override {
        const std::lock_guard Lock(Output_.Mutex_);
        // A second start without an end in between closes the display of the first.
        if (Showing) Output_.Shown_.ProgressEnd();
        Showing = false;
        Active = true;
        // A negative count becomes 0, because std::clamp in ProgressStep needs an upper bound not
        // below 0.
        Steps_ = std::max(Steps, 0);
        Position = 0;
        if (IsHead()) Output_.ShowHead();
    }
    bool ProgressStep(int Delta) override {
        const std::lock_guard Lock(Output_.Mutex_);
        if (!Active) return false;
        // Kept for waiting entries too, so Show can pick up from here later.
        Position = std::clamp(Position + Delta, 0, Steps_);
        if (!IsHead()) return false;
        if (!Showing) {
            // Show draws the whole Position, which already includes Delta; passing the step on as
            // well would count it twice.
            Output_.ShowHead();
            return false;
        }
        return Output_.Shown_.ProgressStep(Delta);
    }
    void ProgressEnd() override {
        const std::lock_guard Lock(Output_.Mutex_);
        if (Showing) Output_.Shown_.ProgressEnd();
        Showing = false;
        Active = false;
    }
    // Shows the progress where it stands; the output's lock is held.
    void Show();

    bool Active = false;
    bool Showing = false;
    int Position = 0;

private:
    // Reads Head_, so the caller must hold the lock.
    bool IsHead() const { return Output_.Head_ == Number_; }
    SourceOrderedOutput& Output_;
    std::size_t Number_;
    int Steps_ = 0;
};

// Each entry is allocated on its own, so the references handed out by Prompt and Progress stay
// valid while Entries_ grows.
struct SourceOrderedOutput::Entry {
    Entry(SourceOrderedOutput& Output, std::size_t Number, std::string Name)
        : Source(std::move(Name)), Prompt(Output, Number), Progress(Output, Number) {}
    std::string Source;
    std::vector<std::function<void()>> Waiting; // what is written or done, in turn
    bool Closed = false;
    EntryPrompt Prompt;
    EntryProgress Progress;
};

void SourceOrderedOutput::EntryProgress::Show() {
    if (!Active || Showing) return;
    if (Output_.ShowingFile_) Output_.ShowingFile_(Output_.Entries_[Number_]->Source);
    Output_.Shown_.ProgressStart(Steps_);
    Showing = true;
    // Catches up in one step: an entry at 7 of 10 starts the display with 10 and steps it by 7.
    if (Position > 0) Output_.Shown_.ProgressStep(Position);
}

SourceOrderedOutput::SourceOrderedOutput(std::ostream& Out, std::ostream& Err, IProgress& Shown,
                                         std::function<void(const std::string&)> ShowingFile, bool Yes)
    : Out_(Out), Err_(Err), Shown_(Shown), ShowingFile_(std::move(ShowingFile)), Yes_(Yes) {}

// Defined here because destroying Entries_ needs the complete Entry, which the header only
// declares.
SourceOrderedOutput::~SourceOrderedOutput() = default;

std::size_t SourceOrderedOutput::Open(std::string Source) {
    const std::lock_guard Lock(Mutex_);
    const std::size_t Number = Entries_.size();
    Entries_.push_back(std::make_unique<Entry>(*this, Number, std::move(Source)));
    return Number;
}

void SourceOrderedOutput::Emit(bool ToErr, const std::string& Text) {
    (ToErr ? Err_ : Out_) << Text << std::flush;
}

void SourceOrderedOutput::Write(std::size_t Number, bool ToErr, const std::string& Text) {
    // Text is captured by copy, since the action may run long after the caller's string is gone.
    Then(Number, [this, ToErr, Text] { Emit(ToErr, Text); });
}

// Action runs under the lock, now or later from Advance, perhaps on another thread. Call this
// before the entry's Close, since a queue is emptied only when Head_ reaches its entry.
void SourceOrderedOutput::Then(std::size_t Number, std::function<void()> Action) {
    const std::lock_guard Lock(Mutex_);
    if (Number == Head_)
        Action();
    else
        Entries_.at(Number)->Waiting.push_back(std::move(Action));
}

void SourceOrderedOutput::Close(std::size_t Number) {
    const std::lock_guard Lock(Mutex_);
    Entries_.at(Number)->Closed = true;
    Advance();
}

void SourceOrderedOutput::Advance() {
    // Closing a later entry only marks it. With 1 closed and 2 open, closing 0 sends out the queue
    // of 1, then what 2 holds so far, and stops at 2.
    while (Head_ < Entries_.size() && Entries_[Head_]->Closed) {
        EntryProgress& Ended = Entries_[Head_]->Progress;
        if (Ended.Showing) Shown_.ProgressEnd();
        Ended.Showing = false;
        // Moved before the queue runs, so that a Write from an action finds its entry at the head
        // and goes out in place.
        ++Head_;
        // With all entries closed, Head_ equals the number the next Open returns, so that entry is
        // the head from its start.
        if (Head_ == Entries_.size()) break;
        // Taken out first: an action may write for its entry, now the oldest.
        std::vector<std::function<void()>> Waiting = std::move(Entries_[Head_]->Waiting);
        Entries_[Head_]->Waiting.clear();
        for (const auto& Action : Waiting) Action();
        // Shown after the queued text, so that text does not land in the middle of a progress
        // display.
        ShowHead();
    }
}

void SourceOrderedOutput::ShowHead() {
    if (Head_ < Entries_.size()) Entries_[Head_]->Progress.Show();
}

IPrompt& SourceOrderedOutput::Prompt(std::size_t Number) {
    const std::lock_guard Lock(Mutex_);
    return Entries_.at(Number)->Prompt;
}

IProgress& SourceOrderedOutput::Progress(std::size_t Number) {
    const std::lock_guard Lock(Mutex_);
    return Entries_.at(Number)->Progress;
}

} // namespace vellora::cli
