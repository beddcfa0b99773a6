#include "cli/FileLoop.h"

#include "cli/CliPrompt.h"
#include "convert/WorkFolderScope.h"

#include <unistd.h>

#include <exception>

namespace vellora::cli {

std::string DefaultTarget(const std::string& Source) {
    const auto Slash = Source.find_last_of('/');
    const auto Dot = Source.find_last_of('.');
    const bool HasExtension = Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash);
    return (HasExtension ? Source.substr(0, Dot) : Source) + ".pdf";
}

namespace {

enum class Outcome { Converted, Declined, Failed };

Outcome ConvertOne(FileCommand& Command, const std::string& Source, const std::string& Target,
                   ConversionContext& Context, IPrompt& Prompt, std::ostream& Err) {
    try {
        if (!Command.Validate(Source, Target, Prompt)) return Outcome::Declined;
    } catch (const std::exception& E) {
        Err << E.what() << "\n";
        return Outcome::Failed;
    }
    // From here on, whatever lies at Target was written by this run: the check has
    // removed any earlier file, so a failure may remove what is there.
    try {
        RunConvertCommand(Context, {Source}, [&] { Command.Convert(Source, Target, Context); });
        return Outcome::Converted;
    } catch (const std::exception& E) {
        ::unlink(Target.c_str());
        Err << E.what() << "\n";
        return Outcome::Failed;
    }
}

} // namespace

int ConvertFiles(FileCommand& Command, const CommonOptions& Options, ConversionContext Context, std::ostream& Out,
                 std::ostream& Err) {
    CliPrompt Prompt(Options.Yes, Err);
    Context.Prompt = &Prompt;
    Context.OpenAfterConversion = Options.Open;
    if (!Options.Author.empty()) Context.DocumentAuthor = Options.Author;

    int Converted = 0;
    int Declined = 0;
    int Failed = 0;
    for (const auto& Source : Options.Sources) {
        const std::string Target = Options.HasTarget ? Options.Target : DefaultTarget(Source);
        switch (ConvertOne(Command, Source, Target, Context, Prompt, Err)) {
        case Outcome::Converted:
            Out << Source << " -> " << Target << "\n";
            ++Converted;
            break;
        case Outcome::Declined: ++Declined; break;
        case Outcome::Failed: ++Failed; break;
        }
    }
    if (Options.Sources.size() > 1) {
        Out << Converted << " converted, " << Failed << " failed, " << Declined << " skipped (target exists)\n";
    }
    return Converted == static_cast<int>(Options.Sources.size()) ? 0 : 1;
}

} // namespace vellora::cli
