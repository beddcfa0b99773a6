// SPDX-License-Identifier: GPL-3.0-or-later
// Batches run from a list, restarted, and reported line by line: the command line's
// frame with real pictures (they are quick) and Word documents from a stand-in office.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "CommandLineRun.h"
#include "cli/CommandLine.h"
#include "cli/FileLoop.h"
#include "cli/TerminalText.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/WordStandIn.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class BatchRun : public CommandLineRun {
protected:
    // The report's lines with the time each took (which varies) as S.
    std::string Report(const std::string& Path) {
        return std::regex_replace(ReadFile(Path), std::regex(R"("seconds":[0-9]+\.[0-9]{3}\})"), "\"seconds\":S}");
    }
    static std::string Line(const std::string& Json, const std::string& Status, const std::string& Message, int Pages) {
        return "{\"source\":" + Json + ".jpg\",\"target\":" + Json + ".pdf\",\"status\":\"" + Status +
               "\",\"message\":\"" + Message + "\",\"pages\":" + std::to_string(Pages) + ",\"seconds\":S}\n";
    }
    // Sets Path's modification time to Seconds after the epoch.
    static void Touch(const std::string& Path, time_t Seconds, long Nanoseconds = 0) {
        const timespec Times[2] = {{Seconds, Nanoseconds}, {Seconds, Nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0) << Path;
    }
};

// Names with spaces and bytes that are not UTF-8 come through the list whole, and
// each source gets its line, the failed one with the sentence the user saw.
TEST_F(BatchRun, ConvertsTheListedSourcesAndReportsEach) {
    const std::string Spaced = Photo(" two  words .jpg"), Latin = Photo("caf\xe9.jpg"), Bad = Dir_.File("bad.jpg");
    WriteFile(Bad, "not a picture");
    const std::string Named = Photo("named.jpg");
    WriteFile(Dir_.File("list.txt"), Spaced + "\n\n" + Latin + "\r\n" + Bad + "\n");
    const std::string ReportFile = Dir_.File("report.jsonl");

    EXPECT_EQ(Run({"picture", Named, "--files-from", Dir_.File("list.txt"), "--report", ReportFile}), 1);
    EXPECT_EQ(Out_.str(), Named + " -> " + Dir_.File("named.pdf") + "\n" + Spaced + " -> " +
                              Dir_.File(" two  words .pdf") + "\n" + cli::ShellQuotedName(Latin) + " -> " +
                              cli::ShellQuotedName(Dir_.File("caf\xe9.pdf")) +
                              "\n3 converted, 1 failed, 0 skipped (target exists)\n");
    for (const std::string Made : {"named.pdf", " two  words .pdf", "caf\xe9.pdf"})
        EXPECT_EQ(RunProgram({"qpdf", "--check", Dir_.File(Made)}), 0) << Made;
    const std::string Said = Err_.str();
    ASSERT_FALSE(Said.empty());
    const std::string D = "\"" + Dir_.Path().string() + "/";
    EXPECT_EQ(Report(ReportFile),
              Line(D + "named", "converted", "", 1) + Line(D + " two  words ", "converted", "", 1) +
                  Line(D + "caf\\udce9", "converted", "", 1) +
                  Line(D + "bad", "failed",
                       std::regex_replace(Said.substr(0, Said.size() - 1), std::regex("\""), "\\\""), 0));
}

// A restarted run leaves what is done: up to date means a regular file at the
// target, modified later than its source.
TEST_F(BatchRun, SkipsTheSourcesWhosePdfIsNewer) {
    struct Case {
        const char* Name;
        std::function<void(const std::string& Source, const std::string& Target)> Prepare;
        bool Skipped;
    };
    const Case Cases[] = {
        {"newer",
         [](auto& S, auto& T) {
             WriteFile(T, "old PDF");
             Touch(S, 1000);
             Touch(T, 2000);
         },
         true},
        {"newer by a nanosecond",
         [](auto& S, auto& T) {
             WriteFile(T, "old PDF");
             Touch(S, 1000, 5);
             Touch(T, 1000, 6);
         },
         true},
        {"as old",
         [](auto& S, auto& T) {
             WriteFile(T, "old PDF");
             Touch(S, 1000);
             Touch(T, 1000);
         },
         false},
        {"older",
         [](auto& S, auto& T) {
             WriteFile(T, "old PDF");
             Touch(S, 2000);
             Touch(T, 1000);
         },
         false},
        {"missing", [](auto&, auto&) {}, false},
        {"a link to a newer PDF",
         [this](auto& S, auto& T) {
             WriteFile(Dir_.File("elsewhere.pdf"), "old PDF");
             fs::create_symlink(Dir_.File("elsewhere.pdf"), T);
             Touch(S, 1000);
             Touch(Dir_.File("elsewhere.pdf"), 2000);
         },
         true},
    };
    std::vector<std::string> Args = {"picture", "--skip-up-to-date", "--yes", "--report", Dir_.File("r.jsonl")};
    for (const Case& C : Cases) {
        const std::string Source = Photo(C.Name + ".jpg"s);
        C.Prepare(Source, Dir_.File(C.Name + ".pdf"s));
        Args.push_back(Source);
    }
    EXPECT_EQ(Run(Args), 0) << Err_.str();
    EXPECT_EQ(Err_.str(), "");
    EXPECT_EQ(Out_.str().substr(Out_.str().rfind('\n', Out_.str().size() - 2) + 1),
              "3 converted, 0 failed, 0 skipped (target exists), 3 skipped (up to date)\n");
    const std::string D = "\"" + Dir_.Path().string() + "/";
    std::string Expected;
    for (const Case& C : Cases) {
        const std::string Pdf = ReadFile(Dir_.File(C.Name + ".pdf"s));
        EXPECT_EQ(Pdf == "old PDF", C.Skipped) << C.Name;
        Expected += C.Skipped ? Line(D + C.Name, "skipped", "its PDF file is newer than the source", 0)
                              : Line(D + C.Name, "converted", "", 1);
    }
    EXPECT_EQ(Report(Dir_.File("r.jsonl")), Expected);

    // Something other than a file at the target is never taken for a PDF.
    const std::string Source = Photo("folder.jpg");
    fs::create_directory(Dir_.File("folder.pdf"));
    Touch(Source, 1000);
    EXPECT_EQ(Run({"picture", "--skip-up-to-date", "--yes", Source}), 1);
    EXPECT_NE(Err_.str(), "");
}

// Without --yes a run asked to replace nothing leaves an existing older PDF and says
// so in its line; a Word document's line counts its pages.
TEST_F(BatchRun, ReportsDeclinedSourcesAndThePagesOfEachPdf) {
    const std::string Kept = Photo("kept.jpg");
    WriteFile(Dir_.File("kept.pdf"), "the user's PDF");
    Touch(Dir_.File("kept.pdf"), 1000);
    EXPECT_EQ(Run({"picture", "--skip-up-to-date", "--report", Dir_.File("r.jsonl"), Kept}), 1);
    EXPECT_EQ(ReadFile(Dir_.File("kept.pdf")), "the user's PDF");
    const std::string D = "\"" + Dir_.Path().string() + "/";
    EXPECT_EQ(Report(Dir_.File("r.jsonl")),
              Line(D + "kept", "declined", "its PDF file exists and was not replaced; --yes replaces it", 0));

    const auto Commands = cli::MakeFileCommands();
    StandInOffice Office;
    const std::string Doc = Dir_.File("three.doc");
    WriteFile(Doc, "x");
    Office.Documents[Doc] = {Portrait(), Portrait(), Portrait()};
    ConversionContext Context;
    Context.WorkFolder = Dir_.File("work") + "/";
    Context.Office = &Office;
    Context.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
    cli::CommonOptions Options;
    Options.Sources = {Doc};
    Options.Report = Dir_.File("word.jsonl");
    ASSERT_EQ(cli::ConvertFiles(*Commands.at(2), Options, Context, Out_, Err_), 0) << Err_.str();
    EXPECT_EQ(RunProgram({"qpdf", "--check", Dir_.File("three.pdf")}), 0);
    EXPECT_EQ(Report(Dir_.File("word.jsonl")),
              "{\"source\":" + D + "three.doc\",\"target\":" + D +
                  "three.pdf\",\"status\":\"converted\",\"message\":\"\",\"pages\":3,\"seconds\":S}\n");
}

// What keeps a run from starting is one sentence, before any PDF is made.
TEST_F(BatchRun, AListOrReportThatCannotBeUsedStopsTheRunBeforeAnyWork) {
    const std::string Source = Photo("a.jpg");
    WriteFile(Dir_.File("photo-not-report.jpg"), "\xff\xd8\xff");
    struct Case {
        std::vector<std::string> Args;
        std::string Says;
    };
    const Case Cases[] = {
        {{"--report", Dir_.File("no/r.jsonl")},
         "The report " + Dir_.File("no/r.jsonl") + " cannot be written: No such file or directory\n"},
        {{"--report", Dir_.File("photo-not-report.jpg")},
         "The report " + Dir_.File("photo-not-report.jpg") +
             " already holds something that is not a report; choose another file or remove it\n"},
        {{"--files-from", Dir_.File("no-list.txt")},
         "The list of files " + Dir_.File("no-list.txt") + " cannot be opened: No such file or directory\n"},
    };
    for (const Case& C : Cases) {
        std::vector<std::string> Args = {"picture", Source};
        Args.insert(Args.end(), C.Args.begin(), C.Args.end());
        EXPECT_EQ(Run(Args), 1) << C.Says;
        EXPECT_EQ(Err_.str(), C.Says);
        EXPECT_EQ(Out_.str(), "");
        EXPECT_FALSE(fs::exists(Dir_.File("a.pdf"))) << C.Says;
    }
    EXPECT_EQ(ReadFile(Dir_.File("photo-not-report.jpg")), "\xff\xd8\xff");
}

TEST_F(BatchRun, ListsMeetTheOtherArgumentsAsTheySay) {
    const std::string Source = Photo("a.jpg");
    WriteFile(Dir_.File("one.txt"), Source + "\n");
    WriteFile(Dir_.File("empty.txt"), "\n\n");
    WriteFile(Dir_.File("nul.lst"), Photo("b c.jpg") + "\0"s + Photo("d\ne.jpg") + "\0"s);
    // The command line's own mistakes.
    const std::vector<std::vector<std::string>> Wrong = {
        {"picture", "--files-from", Dir_.File("one.txt"), "-o", Dir_.File("x.pdf")},
        {"picture", "--files-from", Dir_.File("one.txt"), "--files-from0", Dir_.File("nul.lst")},
        {"picture", "--report", Dir_.File("r.jsonl")},
        {"picture", "--files-from"},
        {"picture", "--files-from", ""},
        {"picture", Source, "--report", ""},
    };
    for (const auto& Args : Wrong) {
        EXPECT_EQ(Run(Args), 2) << ::testing::PrintToString(Args);
        EXPECT_NE(Err_.str().find("--help"), std::string::npos) << Err_.str();
    }
    EXPECT_FALSE(fs::exists(Dir_.File("a.pdf")));
    EXPECT_FALSE(fs::exists(Dir_.File("x.pdf")));
    EXPECT_FALSE(fs::exists(Dir_.File("r.jsonl")));

    // An empty share of a batch is no failure.
    EXPECT_EQ(Run({"picture", "--files-from", Dir_.File("empty.txt")}), 0);
    EXPECT_EQ(Out_.str() + Err_.str(), "");

    EXPECT_EQ(Run({"picture", "--files-from0", Dir_.File("nul.lst")}), 0) << Err_.str();
    EXPECT_TRUE(fs::exists(Dir_.File("b c.pdf")));
    EXPECT_TRUE(fs::exists(Dir_.File("d\ne.pdf")));
}

} // namespace
} // namespace vellora::test
