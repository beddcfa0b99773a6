#include "cli/FileLoop.h"

#include "cli/CliPrompt.h"
#include "convert/WorkFolderScope.h"

#include <unistd.h>

#include <exception>

namespace vellora::cli {

std::string DefaultTarget(const std::string& Source) {
    const auto slash = Source.find_last_of('/');
    const auto dot = Source.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? Source.substr(0, dot) : Source) + ".pdf";
}

namespace {

enum class Outcome { Converted, Declined, Failed };

Outcome ConvertOne(FileCommand& Command, const std::string& Source, const std::string& Target,
                   ConversionContext& Context, IPrompt& Prompt, std::ostream& Err) {
    try {
        if (!Command.Validate(Source, Target, Prompt)) return Outcome::Declined;
    } catch (const std::exception& e) {
        Err << e.what() << "\n";
        return Outcome::Failed;
    }
    // From here on, whatever lies at Target was written by this run: the check has
    // removed any earlier file, so a failure may remove what is there.
    try {
        RunConvertCommand(Context, {Source}, [&] { Command.Convert(Source, Target, Context); });
        return Outcome::Converted;
    } catch (const std::exception& e) {
        ::unlink(Target.c_str());
        Err << e.what() << "\n";
        return Outcome::Failed;
    }
}

} // namespace

int ConvertFiles(FileCommand& Command, const CommonOptions& Options, ConversionContext Context,
                 std::ostream& Out, std::ostream& Err) {
    CliPrompt prompt(Options.Yes, Err);
    Context.Prompt = &prompt;
    Context.OpenAfterConversion = Options.Open;
    if (!Options.Author.empty()) Context.DocumentAuthor = Options.Author;

    int converted = 0;
    int declined = 0;
    int failed = 0;
    for (const auto& source : Options.Sources) {
        const std::string target = Options.HasTarget ? Options.Target : DefaultTarget(source);
        switch (ConvertOne(Command, source, target, Context, prompt, Err)) {
        case Outcome::Converted:
            Out << source << " -> " << target << "\n";
            ++converted;
            break;
        case Outcome::Declined: ++declined; break;
        case Outcome::Failed: ++failed; break;
        }
    }
    if (Options.Sources.size() > 1) {
        Out << converted << " converted, " << failed << " failed, " << declined << " skipped (target exists)\n";
    }
    return converted == static_cast<int>(Options.Sources.size()) ? 0 : 1;
}

} // namespace vellora::cli
