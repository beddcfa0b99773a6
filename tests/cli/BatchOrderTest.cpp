// SPDX-License-Identifier: GPL-3.0-or-later
// A batch converting several files at once: what it prints stays in the order of the
// sources, the progress shown is the earliest unfinished source's, and how many run
// at once follows the processors and the memory.
#include "cli/BatchPool.h"
#include "cli/JobsOption.h"
#include "cli/SourceOrderedOutput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vellora::test {
namespace {

using cli::SourceOrderedOutput;

// Says what reached the display, one word a call.
class RecordedProgress final : public IProgress {
public:
    void ProgressStart(int Steps) override { Log += "start " + std::to_string(Steps) + "; "; }
    bool ProgressStep(int Delta) override {
        Log += "step " + std::to_string(Delta) + "; ";
        return false;
    }
    void ProgressEnd() override { Log += "end; "; }
    std::string Log;
};

TEST(SourceOrderedOutput, LaterSourcesWaitForEarlierOnesAndTheirProgressIsShownFromWhereItStands) {
    std::ostringstream Out, Err;
    RecordedProgress Shown;
    SourceOrderedOutput Output(
        Out, Err, Shown, [&](const std::string& File) { Shown.Log += "file " + File + "; "; }, false);
    const std::size_t A = Output.Open("a"), B = Output.Open("b"), C = Output.Open("c");

    // b and c run ahead of a: nothing of theirs shows yet.
    Output.Progress(B).ProgressStart(10);
    Output.Progress(B).ProgressStep(3);
    Output.Write(C, true, "c failed\n");
    Output.Close(C);
    Output.Write(B, false, "b -> b.pdf\n");
    EXPECT_EQ(Out.str() + Err.str() + Shown.Log, "");

    // a is the one waited for: shown, and written at once.
    Output.Progress(A).ProgressStart(4);
    Output.Progress(A).ProgressStep(1);
    Output.Prompt(A).ShowInformation("a says\nsomething");
    Output.Progress(A).ProgressEnd();
    EXPECT_EQ(Err.str(), "a says\\nsomething\n");
    EXPECT_EQ(Shown.Log, "file a; start 4; step 1; end; ");
    Output.Write(A, false, "a -> a.pdf\n");
    EXPECT_EQ(Out.str(), "a -> a.pdf\n");

    // Once a is done, b's waiting line follows and its progress goes on from 3 of 10.
    Shown.Log.clear();
    Output.Close(A);
    EXPECT_EQ(Out.str(), "a -> a.pdf\nb -> b.pdf\n");
    EXPECT_EQ(Shown.Log, "file b; start 10; step 3; ");
    Output.Progress(B).ProgressStep(2);
    Output.Progress(B).ProgressEnd();
    EXPECT_EQ(Shown.Log, "file b; start 10; step 3; step 2; end; ");
    // c, closed long ago, comes out only after b.
    EXPECT_EQ(Err.str(), "a says\\nsomething\n");
    Output.Close(B);
    EXPECT_EQ(Err.str(), "a says\\nsomething\nc failed\n");
}

// The questions are answered as the command line always answers them, into the
// asking source's place.
TEST(SourceOrderedOutput, QuestionsAreAnsweredFromYesAndSaidInTheirPlace) {
    for (const bool Yes : {false, true}) {
        std::ostringstream Out, Err;
        RecordedProgress Shown;
        SourceOrderedOutput Output(Out, Err, Shown, {}, Yes);
        const std::size_t A = Output.Open("a"), B = Output.Open("b");
        EXPECT_EQ(Output.Prompt(B).ConfirmBox("b.pdf File already exists, is deleted?", "caption"), Yes);
        Output.Write(A, true, "a failed\n");
        Output.Close(A);
        Output.Close(B);
        EXPECT_EQ(Err.str(), Yes ? "a failed\n"
                                 : "a failed\nb.pdf File already exists, is deleted?\n"
                                   "Not done: answer with --yes to allow it.\n");
    }
}

TEST(Jobs, OnePerProcessorAndNoMoreThanTheMemoryHolds) {
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    struct Case {
        unsigned Processors;
        std::uint64_t Memory, PerJob;
        int Jobs;
    } const Cases[] = {
        {8, 32 * GiB, 4 * GiB, 8},         // room for more offices than processors
        {8, 16 * GiB, 4 * GiB, 4},         // four offices at their limit fill the memory
        {8, 6 * GiB, 3 * GiB + 1, 1},      // a second one does not fit
        {8, 2 * GiB, 4 * GiB, 1},          // never none
        {8, GiB, cli::PictureJobBytes, 4}, // pictures on a small machine
        {0, 16 * GiB, 4 * GiB, 1},         // the processors unknown
        {4096, 1024 * GiB, GiB, cli::MostJobs},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(cli::JobsFor(C.Processors, C.Memory, C.PerJob), C.Jobs)
            << C.Processors << " processors, " << C.Memory / GiB << " GiB";
    EXPECT_GE(cli::DefaultJobs(true), 1);
    EXPECT_GE(cli::DefaultJobs(false), cli::DefaultJobs(true));
}

// Working folders are emptied by whoever holds them: each worker needs its own, and
// the first keeps the batch's, so a one-worker batch works where it always did.
TEST(Jobs, EachWorkerHasAWorkingFolderOfItsOwn) {
    EXPECT_EQ(cli::WorkerFolder("/tmp/Paltrigo-1000/", 0), "/tmp/Paltrigo-1000/");
    EXPECT_EQ(cli::WorkerFolder("/tmp/Paltrigo-1000/", 1), "/tmp/Paltrigo-1000-job2/");
    EXPECT_EQ(cli::WorkerFolder("/tmp/work//", 3), "/tmp/work-job4/");
}

} // namespace
} // namespace vellora::test
