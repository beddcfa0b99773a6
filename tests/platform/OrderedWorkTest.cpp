// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/OrderedWork.h"

namespace vellora {
namespace {

using namespace std::chrono_literals;

// A short pause of its own length for every item, so items finish out of order.
std::chrono::microseconds DelayOf(int Index) {
    std::mt19937 Random(static_cast<unsigned>(Index) * 2654435761u);
    return std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(Random));
}

// Whatever the number of workers and however far ahead they may go, the results
// come out in the order of the items, each once, though they finish in any order.
TEST(OrderedWorkTest, ResultsComeInOrderWhateverOrderTheyFinishIn) {
    struct Case {
        int Count, Workers, Ahead;
    } const Cases[] = {{40, 1, 1}, {40, 2, 4}, {40, 4, 8}, {40, 8, 2}, {3, 8, 16}, {1, 2, 4}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Workers) + " workers, " + std::to_string(C.Ahead) + " ahead");
        std::mutex Mutex;
        std::set<std::thread::id> Threads;
        OrderedWork<std::string> Work(C.Count, C.Workers, C.Ahead, [&] {
            return [&](int I) {
                std::this_thread::sleep_for(DelayOf(I));
                const std::lock_guard Lock(Mutex);
                Threads.insert(std::this_thread::get_id());
                return "item " + std::to_string(I);
            };
        });
        for (int I = 0; I < C.Count; ++I) EXPECT_EQ(Work.Take(), "item " + std::to_string(I));
        EXPECT_THROW(Work.Take(), std::out_of_range);
        EXPECT_FALSE(Threads.count(std::this_thread::get_id())) << "the work ran on the consumer's thread";
    }
}

// Workers never run more than Ahead items past the one the consumer takes next,
// however slow the consumer: what waits in memory stays bounded.
TEST(OrderedWorkTest, WorkersStayWithinTheLookAhead) {
    for (const int Ahead : {1, 3, 6}) {
        SCOPED_TRACE(std::to_string(Ahead) + " ahead");
        std::atomic<int> Taken = 0, Furthest = -1, Overreach = 0;
        OrderedWork<int> Work(30, 4, Ahead, [&] {
            return [&](int I) {
                // The consumer counts an item once Take has given it, one late at most.
                if (I >= Taken.load() + 1 + Ahead) ++Overreach;
                int Seen = Furthest.load();
                while (I > Seen && !Furthest.compare_exchange_weak(Seen, I)) {}
                return I;
            };
        });
        for (int I = 0; I < 30; ++I) {
            // A slow consumer: the workers have all the time to run ahead.
            std::this_thread::sleep_for(2ms);
            EXPECT_LT(Furthest.load(), I + Ahead);
            EXPECT_EQ(Work.Take(), I);
            ++Taken;
        }
        EXPECT_EQ(Overreach.load(), 0);
    }
}

// An item that fails fails when it is taken, after the items before it came out
// whole; nothing after it is started once the failure is known, and the items after
// it are refused rather than waited for.
TEST(OrderedWorkTest, AFailureReachesTheConsumerAtItsItem) {
    std::atomic<int> Started = 0;
    OrderedWork<int> Work(100, 3, 4, [&] {
        return [&](int I) {
            ++Started;
            std::this_thread::sleep_for(DelayOf(I));
            if (I == 5) throw std::runtime_error("page 6 cannot be pictured");
            return I * 10;
        };
    });
    for (int I = 0; I < 5; ++I) EXPECT_EQ(Work.Take(), I * 10);
    try {
        Work.Take();
        ADD_FAILURE() << "the failing item came out";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "page 6 cannot be pictured");
    }
    // At most the items within reach when it failed were started.
    EXPECT_LE(Started.load(), 5 + 1 + 4);
    EXPECT_ANY_THROW(Work.Take());
}

// A worker that cannot set itself up fails the item it would have done.
TEST(OrderedWorkTest, AWorkerThatCannotStartFailsItsItem) {
    OrderedWork<int> Work(10, 1, 2,
                          []() -> std::function<int(int)> { throw std::runtime_error("the export cannot be read"); });
    EXPECT_THROW(
        {
            try {
                Work.Take();
            } catch (const std::runtime_error& E) {
                EXPECT_STREQ(E.what(), "the export cannot be read");
                throw;
            }
        },
        std::runtime_error);
}

// Cancelled work starts nothing more: items under way can still be taken, the
// rest are refused, and ending the work early neither waits for the remaining
// items nor leaves a thread behind.
TEST(OrderedWorkTest, CancelledWorkStopsStartingItems) {
    std::atomic<int> Started = 0;
    {
        OrderedWork<int> Work(1000, 2, 2, [&] {
            return [&](int I) {
                ++Started;
                std::this_thread::sleep_for(1ms);
                return I;
            };
        });
        EXPECT_EQ(Work.Take(), 0);
        Work.Cancel();
        // A worker may have claimed an item and not yet counted it: one each.
        const int AtCancel = Started.load() + 2;
        int Taken = 1;
        try {
            for (;; ++Taken) EXPECT_EQ(Work.Take(), Taken);
        } catch (const WorkCancelled&) {}
        EXPECT_LE(Taken, Started.load());
        EXPECT_LE(Started.load(), AtCancel);
    }
    // Left early, without cancelling: the destructor stops the workers.
    Started = 0;
    {
        OrderedWork<int> Work(1000, 4, 8, [&] {
            return [&](int I) {
                ++Started;
                return I;
            };
        });
        EXPECT_EQ(Work.Take(), 0);
    }
    EXPECT_LE(Started.load(), 1 + 8);
}

} // namespace
} // namespace vellora
