// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "convert/Progress.h"
#include "convert/Prompt.h"

namespace vellora::cli {

// What a batch prints about its sources, in the order of the sources, while several
// of them convert at once. Each source has an entry, opened in source order; what
// is written for the oldest entry not yet closed goes out at once, what is written
// for a later one waits in it until every entry before it is closed. So the output
// reads as if the sources had been converted one after another, and a batch that
// converts one at a time prints exactly what it always did, when it always did.
//
// Progress is shown only for the oldest open entry, the one the output waits for:
// a later entry's progress is kept and shown from where it stands once the entry
// becomes the oldest. Every member may be called from any thread.
class SourceOrderedOutput {
public:
    // Shown: the display of progress; ShowingFile, when given, is told the source
    // before Shown shows that source's progress. Yes answers the questions (as
    // CliPrompt does).
    SourceOrderedOutput(std::ostream& Out, std::ostream& Err, IProgress& Shown,
                        std::function<void(const std::string& Source)> ShowingFile, bool Yes);
    ~SourceOrderedOutput();
    SourceOrderedOutput(const SourceOrderedOutput&) = delete;
    SourceOrderedOutput& operator=(const SourceOrderedOutput&) = delete;

    // Opens the entry of the next source and returns its number (0, 1, ...).
    std::size_t Open(std::string Source);
    // Text for the entry's standard output (ToErr false) or error stream.
    void Write(std::size_t Entry, bool ToErr, const std::string& Text);
    // Runs Action in the entry's place among what is written: at once for the
    // oldest open entry, else once every entry before it is closed (a line of a
    // report kept in the order of the sources). It may Write for the entry.
    void Then(std::size_t Entry, std::function<void()> Action);
    // Nothing more is written for the entry.
    void Close(std::size_t Entry);
    // The entry's questions and notices, answered and written as CliPrompt does,
    // into the entry.
    IPrompt& Prompt(std::size_t Entry);
    // The entry's progress, shown while it is the oldest open entry.
    IProgress& Progress(std::size_t Entry);

private:
    struct Entry;
    class EntryPrompt;
    class EntryProgress;
    void Emit(bool ToErr, const std::string& Text);
    // Moves past closed entries, sending out what the new oldest one holds.
    void Advance();
    // Starts showing the oldest entry's progress where it stands.
    void ShowHead();

    std::ostream& Out_;
    std::ostream& Err_;
    IProgress& Shown_;
    std::function<void(const std::string&)> ShowingFile_;
    bool Yes_;
    std::recursive_mutex Mutex_;
    std::vector<std::unique_ptr<Entry>> Entries_;
    std::size_t Head_ = 0;
};

} // namespace vellora::cli
