// SPDX-License-Identifier: GPL-3.0-or-later
// A batch shared out by GNU parallel between two workers on one machine, as it would
// be between machines: each worker converts its share of one list, every source is
// converted exactly once, and a restarted run converts only what is missing.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string Parallel = "/usr/bin/parallel";

// Reads the report files matching a pattern with Python's json module, as a
// consumer of the reports would, and prints each line's source (its bytes given back
// through surrogateescape), status and pages; fails on a line that is not whole.
const char* const ReadReports = R"(
import glob, json, os, sys
for path in sorted(glob.glob(os.path.join(sys.argv[1], sys.argv[2]))):
    with open(path, "rb") as f:
        for raw in f:
            entry = json.loads(raw.decode("utf-8"))
            if list(entry) != ["source", "target", "status", "message", "pages", "seconds"]:
                sys.exit("fields: %r" % list(entry))
            if not isinstance(entry["seconds"], float) or entry["seconds"] < 0:
                sys.exit("seconds: %r" % entry["seconds"])
            sys.stdout.buffer.write(os.fsencode(entry["source"]) + b"\t" + entry["status"].encode() + b"\t" +
                                    str(entry["pages"]).encode() + b"\n")
)";

class SharedBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Parallel)) << "GNU parallel is missing: tools/install-deps.sh test installs it";
        // Names a list must carry whole: spaces, a leading dash, bytes that are not UTF-8.
        Sources_ = {"p0.jpg", "p1.jpg",         "p2.jpg", "p3.jpg",      "p4.jpg",   "p5.jpg",
                    "p6.jpg", "two  words.jpg", "-o.jpg", "caf\xe9.jpg", "--yes.jpg"};
        std::string List;
        for (const std::string& Name : Sources_) {
            fixtures::WriteJpeg(Dir_.File(Name), 40, 30, fixtures::Solid({0, 120, 200}));
            List += Name + "\n";
        }
        WriteFile(Dir_.File("list.txt"), List);
        // Each worker slot its own temporary folder, so the two never wait for each
        // other's working folder.
        for (const char* Slot : {"slot1", "slot2"}) fs::create_directories(Dir_.File(Slot));
    }

    // Runs the list through two workers, Records sources per worker run; Extra goes
    // after the subcommand.
    ConverterResult Share(const std::string& Records, std::vector<std::string> Extra) {
        std::vector<std::string> Args = {"--will-cite",
                                         "--pipe",
                                         "-N",
                                         Records,
                                         "-j",
                                         "2",
                                         "-q",
                                         "env",
                                         "TMPDIR=" + Dir_.File("slot{%}"),
                                         ConverterProgram,
                                         "picture",
                                         "--files-from",
                                         "-"};
        Args.insert(Args.end(), Extra.begin(), Extra.end());
        ConverterRun Run;
        Run.Args = Args;
        Run.Env = {"HOME=" + Dir_.File("slot1")};
        Run.Folder = Dir_.Path().string();
        Run.Program = Parallel;
        Run.Input = Dir_.File("list.txt");
        return RunConverter(Run);
    }

    // Each source's lines in the reports matching Pattern: "status pages", in order.
    std::map<std::string, std::vector<std::string>> Reported(const std::string& Pattern) {
        const std::string Printed = Dir_.File("reported.txt");
        EXPECT_EQ(RunProgram({"python3", "-c", ReadReports, Dir_.Path().string(), Pattern}, Printed), 0)
            << ReadFile(Printed);
        std::map<std::string, std::vector<std::string>> Lines;
        const std::string Text = ReadFile(Printed);
        for (std::size_t At = 0; At < Text.size();) {
            const std::size_t End = Text.find('\n', At), Tab = Text.find('\t', At);
            if (End == std::string::npos || Tab > End) break;
            std::string Rest = Text.substr(Tab + 1, End - Tab - 1);
            std::replace(Rest.begin(), Rest.end(), '\t', ' ');
            Lines[Text.substr(At, Tab - At)].push_back(Rest);
            At = End + 1;
        }
        return Lines;
    }

    static std::string Pdf(const std::string& Name) { return Name.substr(0, Name.size() - 4) + ".pdf"; }

    TempDir Dir_;
    std::vector<std::string> Sources_;
};

TEST_F(SharedBatchTest, TwoWorkersConvertEveryListedFileOnceAndARestartOnlyWhatIsMissing) {
    // Three sources a run, two runs at a time: four runs, each with its own report.
    const ConverterResult First = Share("3", {"--report", "report-{#}.jsonl"});
    ASSERT_EQ(First.Exit, 0) << First.Out << First.Err;
    int Reports = 0;
    for (const auto& E : fs::directory_iterator(Dir_.Path()))
        Reports += E.path().filename().string().starts_with("report-") ? 1 : 0;
    EXPECT_EQ(Reports, 4) << "the list was not shared out";
    const auto Converted = Reported("report-*.jsonl");
    EXPECT_EQ(Converted.size(), Sources_.size());
    for (const std::string& Name : Sources_) {
        const auto Found = Converted.find(Name);
        ASSERT_NE(Found, Converted.end()) << Name << " is in no report";
        EXPECT_EQ(Found->second, std::vector<std::string>{"converted 1"}) << Name;
        EXPECT_EQ(QpdfProblems(Dir_, Dir_.File(Pdf(Name))), "") << Name;
    }

    // Restarted with one PDF lost: only that one is made again. All runs now add to
    // one report, each line whole.
    struct stat Before {};
    ASSERT_EQ(::stat(Dir_.File("p1.pdf").c_str(), &Before), 0);
    fs::remove(Dir_.File("p3.pdf"));
    const ConverterResult Again = Share("2", {"--skip-up-to-date", "--report", "restart.jsonl"});
    ASSERT_EQ(Again.Exit, 0) << Again.Out << Again.Err;
    EXPECT_EQ(Again.Err, "");
    const auto Restarted = Reported("restart.jsonl");
    EXPECT_EQ(Restarted.size(), Sources_.size());
    for (const std::string& Name : Sources_)
        EXPECT_EQ(Restarted.at(Name), std::vector<std::string>{Name == "p3.jpg" ? "converted 1" : "skipped 0"}) << Name;
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("p3.pdf")), "");
    struct stat After {};
    ASSERT_EQ(::stat(Dir_.File("p1.pdf").c_str(), &After), 0);
    EXPECT_EQ(After.st_mtim.tv_sec, Before.st_mtim.tv_sec);
    EXPECT_EQ(After.st_mtim.tv_nsec, Before.st_mtim.tv_nsec) << "an up-to-date PDF was made again";
}

} // namespace
} // namespace vellora::test
