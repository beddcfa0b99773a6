// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/ConversionContext.h"
#include "convert/ConversionJob.h"

namespace vellora::cli {

// Makes the office of one worker; the real one unless a test gives a stand-in.
using OfficeMaker = std::function<std::unique_ptr<IOfficeBridge>()>;

// The working folder of worker Index (0-based) when the batch's is Folder: worker 0
// keeps Folder itself, so a batch of one worker works exactly where it always did;
// the others take siblings of it ("…/Paltrigo-1000-job2/"), each with its own lock,
// since a working folder is emptied by whoever holds it.
std::string WorkerFolder(const std::string& Folder, int Index);

// Runs the second half of conversions (PerformConversion) on a few worker threads,
// one conversion per worker at a time. Each worker has its own working folder and,
// for Word documents and presentations, its own private office (own profile and
// limits, recycled as one office always is), which starts with the worker's first
// document, serves the rest of the batch and ends when the pool ends. A failure
// stays with its conversion: the worker takes the next one.
//
// The questions of the first half stay with the caller, on its thread and in its
// order: it runs CheckConversion and hands over the context that check left (the
// agreed replacement), with that conversion's own progress and prompt, which must
// bear being called from a worker. Everything else in that context is shared by the
// workers as it is (a Clock, an Opener, BeforeTargetPlaced: they must be safe to call
// from several threads at once).
class BatchPool {
public:
    // Workers: at most this many conversions at once (at least one). WorkFolder: the
    // batch's working folder. Office: when given, the one office of a one-worker
    // pool (the pool then has one worker whatever Workers says); otherwise
    // MakeOffice, when given, makes each worker's own (an office bridge starts its
    // process only when first used). Neither: conversions that need no office.
    BatchPool(int Workers, std::string WorkFolder, IOfficeBridge* Office, const OfficeMaker& MakeOffice);
    // Waits for the conversions under way, then ends the workers and their offices.
    ~BatchPool();
    BatchPool(const BatchPool&) = delete;
    BatchPool& operator=(const BatchPool&) = delete;

    int Workers() const { return static_cast<int>(Workers_.size()); }
    // The working folders of the workers after the first (the first keeps the batch's).
    std::vector<std::string> OtherWorkFolders() const;
    // The first worker's office, or null: what the checks of the first half ask
    // about the office (its private folder, which no PDF may go into).
    IOfficeBridge* FirstOffice() const { return Workers_.front()->Office; }
    // Conversions started and not yet returned by WaitForAny.
    std::size_t Unfinished();
    // Runs Request on an idle worker with Checked (see above); fewer than Workers()
    // may be unfinished.
    // Ticket is the caller's name for it, returned with its outcome.
    void Start(std::size_t Ticket, ConversionRequest Request, ConversionContext Checked);
    // Waits until some conversion has finished, whichever first, and returns its
    // ticket and outcome; each once. There must be an unfinished one.
    std::pair<std::size_t, ConversionOutcome> WaitForAny();

private:
    struct Task {
        std::size_t Ticket = 0;
        ConversionRequest Request;
        ConversionContext Context;
    };
    struct Worker {
        std::string WorkFolder;
        std::unique_ptr<IOfficeBridge> OwnOffice;
        IOfficeBridge* Office = nullptr;
        std::unique_ptr<Task> Next; // set by Start, taken by the worker
        bool Busy = false;
        std::thread Thread;
    };
    void Work(Worker& Self);

    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<std::unique_ptr<Worker>> Workers_;
    std::deque<std::pair<std::size_t, ConversionOutcome>> Finished_;
    std::size_t Unfinished_ = 0;
    bool Ending_ = false;
    // The page workers each conversion gets (0: its own choice).
    int PageWorkers_ = 0;
};

} // namespace vellora::cli
