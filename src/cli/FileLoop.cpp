// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileLoop.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "cli/ArchiveOption.h"
#include "cli/CliPrompt.h"
#include "cli/TerminalProgress.h"
#include "cli/TerminalText.h"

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

    int Converted = 0, Failed = 0, Declined = 0, WordRunning = 0;
    // The PDFs this run made, each with its source: a later source with the same
    // target (a.jpg and a.png) would replace one, so it is refused.
    std::map<std::string, std::string> Made;
    for (const auto& Source : Options.Sources) {
        const std::string Target = Options.HasTarget ? Options.Target : DefaultTarget(Source);
        const auto Earlier = Made.find(SamePlace(Target));
        if (Earlier != Made.end()) {
            Err << OneLine(Source + " was not converted: its PDF file " + Target + " was just made from " +
                           Earlier->second + "; convert it on its own with -o to choose another name")
                << "\n";
            ++Failed;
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
            ++Converted;
            break;
        case ConversionStatus::Declined: ++Declined; break;
        case ConversionStatus::WordRunning: ++WordRunning; break;
        case ConversionStatus::Ready:
        case ConversionStatus::Failed:
            Err << OneLine(Outcome.Message) << "\n";
            ++Failed;
            break;
        }
    }
    if (Options.Sources.size() > 1) {
        Out << Converted << " converted, " << Failed << " failed, " << Declined << " skipped (target exists)";
        if (WordRunning > 0) Out << ", " << WordRunning << " skipped (Word is running)";
        Out << "\n";
    }
    return Converted == static_cast<int>(Options.Sources.size()) ? 0 : 1;
}

} // namespace vellora::cli
