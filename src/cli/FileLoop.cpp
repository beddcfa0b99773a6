// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileLoop.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "cli/ArchiveOption.h"
#include "cli/BatchReport.h"
#include "cli/CliPrompt.h"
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
                 std::ostream& Err) {
    // Before any work: a run whose report cannot be kept is not started.
    std::unique_ptr<BatchReport> Report;
    try {
        if (!Options.Report.empty()) Report = std::make_unique<BatchReport>(Options.Report);
    } catch (const EReportError& E) {
        Err << OneLine(E.what()) << "\n";
        return 1;
    }
    CliPrompt Prompt(Options.Yes, Err);
    Context.Prompt = &Prompt;
    const bool OnTerminal = &Err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    TerminalProgress Progress(Err, ChooseProgressStyle(OnTerminal, Options.Progress),
                              OnTerminal ? TerminalColumns(STDERR_FILENO) : 0);
    if (!Context.Progress) Context.Progress = &Progress;
    // One office serves every file of the run and ends with it.
    std::unique_ptr<IOfficeBridge> Office;
    if (Command.UsesOffice() && !Context.Office) {
        Office = MakeOfficeBridge();
        Context.Office = Office.get();
    }
    // Files are converted one at a time, so a long deck may have a second office for
    // half its slide pictures when there is a core for it; it starts on first need.
    std::unique_ptr<IOfficeBridge> SecondOffice;
    if (Office && UsableCores() >= 2) {
        SecondOffice = MakeOfficeBridge();
        Context.SecondOffice = SecondOffice.get();
    }

    int Converted = 0, Failed = 0, Declined = 0, WordRunning = 0, UpToDate = 0;
    // The PDFs this run made, each with its source: a later source with the same
    // target (a.jpg and a.png) would replace one, so it is refused.
    std::map<std::string, std::string> Made;
    for (const auto& Source : Options.Sources) {
        const std::string Target = Options.HasTarget ? Options.Target : DefaultTarget(Source);
        const auto Started = std::chrono::steady_clock::now();
        const auto Record = [&](const char* Status, const std::string& Message, int Pages = 0) {
            if (!Report) return;
            const std::chrono::duration<double> Spent = std::chrono::steady_clock::now() - Started;
            const std::string Trouble = Report->Add({Source, Target, Status, Message, Pages, Spent.count()});
            if (!Trouble.empty()) Err << OneLine(Trouble) << "\n";
        };
        const auto Earlier = Made.find(SamePlace(Target));
        if (Earlier != Made.end()) {
            const std::string Message = Source + " was not converted: its PDF file " + Target + " was just made from " +
                                        Earlier->second + "; convert it on its own with -o to choose another name";
            Err << OneLine(Message) << "\n";
            Record("failed", Message);
            ++Failed;
            continue;
        }
        if (Options.SkipUpToDate && IsUpToDate(Source, Target)) {
            Record("skipped", "its PDF file is newer than the source");
            ++UpToDate;
            continue;
        }
        ConversionRequest Request = Command.Request(Source, Target);
        Request.Options.OpenAfterConversion = Options.Open;
        if (!Options.Author.empty()) {
            Request.Options.DocumentAuthor = Options.Author;
            Request.Options.WordDocumentAuthor = Options.Author;
        }
        Request.Options.PdfArchive = ArchiveChoiceOf(Options.PdfArchive);
        Progress.SetFile(Source);
        const ConversionOutcome Outcome = RunConversion(Request, Context);
        switch (Outcome.Status) {
        case ConversionStatus::Converted:
            Out << ShellQuotedName(Source) << " -> " << ShellQuotedName(Target) << "\n";
            Made.emplace(SamePlace(Target), Source);
            Record("converted", "", Outcome.Pages);
            ++Converted;
            break;
        case ConversionStatus::Declined:
            Record("declined", "its PDF file exists and was not replaced; --yes replaces it");
            ++Declined;
            break;
        case ConversionStatus::WordRunning:
            Record("skipped", "Word is running");
            ++WordRunning;
            break;
        case ConversionStatus::Ready:
        case ConversionStatus::Failed:
            Err << OneLine(Outcome.Message) << "\n";
            Record("failed", Outcome.Message);
            ++Failed;
            break;
        }
    }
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
