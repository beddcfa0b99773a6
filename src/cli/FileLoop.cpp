#include "cli/FileLoop.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "cli/CliPrompt.h"
#include "cli/TerminalProgress.h"

namespace vellora::cli {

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
    Context.OpenAfterConversion = Options.Open;
    if (!Options.Author.empty()) Context.DocumentAuthor = Options.Author;
    if (!Options.Author.empty()) Context.WordDocumentAuthor = Options.Author;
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
    Command.PrepareContext(Context);

    int Converted = 0, Failed = 0, Declined = 0, WordRunning = 0;
    for (const auto& Source : Options.Sources) {
        const std::string Target = Options.HasTarget ? Options.Target : DefaultTarget(Source);
        Progress.SetFile(Source);
        const ConversionOutcome Outcome = RunConversion(Command.Request(Source, Target), Context);
        switch (Outcome.Status) {
        case ConversionStatus::Converted:
            Out << Source << " -> " << Target << "\n";
            ++Converted;
            break;
        case ConversionStatus::Declined: ++Declined; break;
        case ConversionStatus::WordRunning: ++WordRunning; break;
        case ConversionStatus::Ready:
        case ConversionStatus::Failed:
            Err << Outcome.Message << "\n";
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
