// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileLoop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cli/ArchiveOption.h"
#include "cli/BatchPool.h"
#include "cli/BatchReport.h"
#include "cli/JobsOption.h"
#include "cli/SourceOrderedOutput.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"
#include "cli/UpToDate.h"
#include "platform/system/ProcessorCores.h"

namespace vellora::cli {

namespace {

// One name for every spelling of a path: absolute, its existing part's links resolved.
std::string SamePlace(const std::string& Path) {
    std::error_code Ec;
    const auto Absolute = std::filesystem::absolute(Path, Ec);
    return std::filesystem::weakly_canonical(Absolute, Ec).lexically_normal().string();
}

} // namespace

std::string DefaultTarget(const std::string& Source) {
    const auto Slash = Source.find_last_of('/');
    const auto Dot = Source.find_last_of('.');
    const bool HasExtension = Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash);
    return (HasExtension ? Source.substr(0, Dot) : Source) + ".pdf";
}

int ConvertFiles(const FileCommand& Command, const CommonOptions& Options, ConversionContext Context, std::ostream& Out,
                 std::ostream& Err, OfficeMaker MakeOffice) {
    // Before any work: a run whose report cannot be kept is not started.
    std::unique_ptr<BatchReport> Report;
    try {
        if (!Options.Report.empty()) Report = std::make_unique<BatchReport>(Options.Report);
    } catch (const EReportError& E) {
        Err << OneLine(E.what()) << "\n";
        return 1;
    }
    const bool OnTerminal = &Err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress Progress(Err, ChooseProgressStyle(OnTerminal, Options.Progress),
                              OnTerminal ? TerminalColumns(STDERR_FILENO) : 0);
    std::function<void(const std::string&)> ShowingFile;
    if (!Context.Progress) {
        Context.Progress = &Progress;
        ShowingFile = [&Progress](const std::string& Source) { Progress.SetFile(Source); };
    }
    // Messages and results come out in the order of the sources, whichever worker
    // finishes first.
    SourceOrderedOutput Output(Out, Err, *Context.Progress, ShowingFile, Options.Yes);
    // Each worker converts one file at a time with an office of its own, started
    // with its first document, kept for the run and ended with it.
    const int Jobs = Options.Jobs > 0 ? Options.Jobs : DefaultJobs(Command.UsesOffice());
    const int Workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(Jobs), Options.Sources.size()));
    if (!MakeOffice) MakeOffice = [] { return MakeOfficeBridge(); };
    // An office bridge that cannot even be made (its module is missing from the
    // installation) fails the run with its one sentence, before any source.
    // One file at a time leaves a core free: a long deck then has a second office for
    // half its slide pictures, started for the first such deck. It outlives the pool.
    std::unique_ptr<IOfficeBridge> SecondOffice;
    std::optional<BatchPool> Started;
    try {
        Started.emplace(Workers, Context.WorkFolder, Context.Office, Command.UsesOffice() ? MakeOffice : OfficeMaker());
        if (Command.UsesOffice() && !Context.Office && Workers == 1 && UsableCores() >= 2) {
            SecondOffice = MakeOffice();
            Context.SecondOffice = SecondOffice.get();
        }
    } catch (const OfficeError& E) {
        Err << OneLine(E.what()) << "\n";
        return 1;
    }
    BatchPool& Pool = *Started;
    if (!Context.Office) Context.Office = Pool.FirstOffice();
    Context.OtherWorkFolders = Pool.OtherWorkFolders();

    int Converted = 0, Failed = 0, Declined = 0, WordRunning = 0, UpToDate = 0;
    // The PDFs this run made, each with its source: a later source with the same
    // target (a.jpg and a.png) would replace one, so it is refused.
    std::map<std::string, std::string> Made;
    struct Entry {
        std::string Source, Target, Place;
        std::chrono::steady_clock::time_point Started;
    };
    std::vector<Entry> Entries;
    // Each source's line of the report, in the order of the sources.
    const auto Record = [&](std::size_t Number, const char* Status, const std::string& Message, int Pages = 0) {
        if (!Report) return;
        const Entry& Done = Entries[Number];
        const std::chrono::duration<double> Spent = std::chrono::steady_clock::now() - Done.Started;
        Output.Then(Number, [&Output, &Report, Number,
                             Line = ReportEntry{Done.Source, Done.Target, Status, Message, Pages, Spent.count()}] {
            const std::string Trouble = Report->Add(Line);
            if (!Trouble.empty()) Output.Write(Number, true, OneLine(Trouble) + "\n");
        });
    };
    // The targets being written now; one at a time for each.
    std::set<std::string> Writing;
    const auto Settle = [&](std::size_t Number, const ConversionOutcome& Outcome) {
        const Entry& Done = Entries[Number];
        Writing.erase(Done.Place);
        switch (Outcome.Status) {
        case ConversionStatus::Converted:
            Output.Write(Number, false, ShellQuotedName(Done.Source) + " -> " + ShellQuotedName(Done.Target) + "\n");
            Made.emplace(Done.Place, Done.Source);
            Record(Number, "converted", "", Outcome.Pages);
            ++Converted;
            break;
        case ConversionStatus::Declined:
            Record(Number, "declined", "its PDF file exists and was not replaced; --yes replaces it");
            ++Declined;
            break;
        case ConversionStatus::WordRunning:
            Record(Number, "skipped", "Word is running");
            ++WordRunning;
            break;
        case ConversionStatus::Ready:
        case ConversionStatus::Failed:
            Output.Write(Number, true, OneLine(Outcome.Message) + "\n");
            Record(Number, "failed", Outcome.Message);
            ++Failed;
            break;
        }
        Output.Close(Number);
    };
    const auto SettleOne = [&] {
        const auto [Number, Outcome] = Pool.WaitForAny();
        Settle(Number, Outcome);
    };
    for (const auto& Source : Options.Sources) {
        const std::string Target = Options.HasTarget ? Options.Target : DefaultTarget(Source);
        const std::string Place = SamePlace(Target);
        // Whether an earlier source made this target is known only once it is done.
        while (Writing.count(Place) > 0) SettleOne();
        const std::size_t Number = Output.Open(Source);
        Entries.push_back({Source, Target, Place, std::chrono::steady_clock::now()});
        const auto Earlier = Made.find(Place);
        if (Earlier != Made.end()) {
            const std::string Message = Source + " was not converted: its PDF file " + Target + " was just made from " +
                                        Earlier->second + "; convert it on its own with -o to choose another name";
            Output.Write(Number, true, OneLine(Message) + "\n");
            Record(Number, "failed", Message);
            ++Failed;
            Output.Close(Number);
            continue;
        }
        if (Options.SkipUpToDate && IsUpToDate(Source, Target)) {
            Record(Number, "skipped", "its PDF file is newer than the source");
            ++UpToDate;
            Output.Close(Number);
            continue;
        }
        ConversionRequest Request = Command.Request(Source, Target);
        Request.Options.OpenAfterConversion = Options.Open;
        if (!Options.Author.empty()) {
            Request.Options.DocumentAuthor = Options.Author;
            Request.Options.WordDocumentAuthor = Options.Author;
        }
        Request.Options.PdfArchive = ArchiveChoiceOf(Options.PdfArchive);
        // The questions are asked here, one source after another; the work goes to a worker.
        while (Pool.Unfinished() >= static_cast<std::size_t>(Pool.Workers())) SettleOne();
        Entries[Number].Started = std::chrono::steady_clock::now();
        ConversionContext Checked = Context;
        Checked.Prompt = &Output.Prompt(Number);
        Checked.Progress = &Output.Progress(Number);
        const ConversionOutcome Outcome = CheckConversion(Request, Checked);
        if (Outcome.Status != ConversionStatus::Ready) {
            Settle(Number, Outcome);
            continue;
        }
        Writing.insert(Place);
        Pool.Start(Number, std::move(Request), std::move(Checked));
    }
    while (Pool.Unfinished() > 0) SettleOne();
    if (Options.Sources.size() > 1) {
        Out << Converted << " converted, " << Failed << " failed, " << Declined << " skipped (target exists)";
        if (WordRunning > 0) Out << ", " << WordRunning << " skipped (Word is running)";
        if (UpToDate > 0) Out << ", " << UpToDate << " skipped (up to date)";
        Out << "\n";
    }
    const bool Kept = !Report || !Report->Failed();
    return Kept && Converted + UpToDate == static_cast<int>(Options.Sources.size()) ? 0 : 1;
}

} // namespace vellora::cli
