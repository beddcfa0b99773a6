// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/ArchiveOption.h"
#include "cli/FileLoop.h"
#include "cli/JobsOption.h"
#include "cli/TerminalText.h"
#include "convert/WorkFolderScope.h"
#include "platform/system/FileVersion.h"

#include <algorithm>

namespace vellora::cli {

namespace {

const char* const Program = "vellora-convert";

std::string Epilog() {
    return "Each SOURCE is converted to its own PDF, by default SOURCE with its extension\n"
           "changed to .pdf. An existing PDF is replaced only with --yes; without it the\n"
           "command says what it would replace and leaves it alone.\n"
           "Intermediate files go to a private working folder under $TMPDIR (default /tmp),\n"
           "emptied before and after every conversion.\n"
           "Exit status: 0 all converted, 1 a file failed or was not replaced, 2 usage error.";
}

void AddCommonOptions(CLI::App& Sub, const FileCommand& Command, CommonOptions& Options) {
    Sub.add_option("SOURCE", Options.Sources, Command.SourceDescription() + " to convert")->required();
    Sub.add_option("-o,--output", Options.Target, "The PDF to write (only with one SOURCE)");
    Sub.add_option("--author", Options.Author,
                   "Author written into the PDF (default \"" + Command.DefaultAuthor() + "\")");
    Sub.add_flag("--open", Options.Open, "Open the PDF with the desktop's viewer when it is done");
    Sub.add_flag("-y,--yes", Options.Yes, "Replace an existing PDF without asking");
    Sub.add_flag("--progress", Options.Progress,
                 "Print \"SOURCE: N%\" lines on stderr also when it is not a terminal "
                 "(on a terminal one line is redrawn in place)");
    AddArchiveOption(Sub, Options.PdfArchive);
    AddJobsOption(Sub, Options.Jobs);
}

int UsageError(CLI::App& App, const std::string& Message, std::ostream& Err) {
    Err << Program << ": " << OneLine(Message) << "\n";
    std::string Usage = App.get_name();
    if (auto* Parent = App.get_parent()) Usage = Parent->get_name() + " " + Usage;
    Err << "Run '" << Usage << " --help' for usage.\n";
    return ExitUsage;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& Arguments, std::vector<std::unique_ptr<FileCommand>> Commands,
                   std::ostream& Out, std::ostream& Err) {
    CLI::App App{"Converts pictures, PowerPoint presentations and Word documents into PDF files.", Program};
    App.footer(Epilog());
    App.require_subcommand(1);
    App.set_version_flag("--version", std::string(Program) + " " + ProgramFileVersion());

    CommonOptions Options;
    std::vector<CLI::App*> Subcommands;
    for (auto& Command : Commands) {
        CLI::App* Sub = App.add_subcommand(Command->Name(), Command->Description());
        AddCommonOptions(*Sub, *Command, Options);
        Command->AddOptions(*Sub);
        Subcommands.push_back(Sub);
    }

    // CLI11 wants the arguments without the program name, last one first.
    std::vector<std::string> Reversed(Arguments.rbegin(), Arguments.rend());
    if (!Reversed.empty()) Reversed.pop_back();
    try {
        App.parse(Reversed);
    } catch (const CLI::CallForHelp&) {
        Out << App.help();
        return ExitSuccess;
    } catch (const CLI::CallForVersion& E) {
        Out << E.what() << "\n";
        return ExitSuccess;
    } catch (const CLI::ParseError& E) {
        CLI::App* Failed = &App;
        for (auto* Sub : Subcommands)
            if (Sub->parsed()) Failed = Sub;
        if (E.get_name() == "CallForHelp" || E.get_name() == "CallForAllHelp") {
            Out << Failed->help();
            return ExitSuccess;
        }
        return UsageError(*Failed, E.what(), Err);
    }

    for (std::size_t I = 0; I < Subcommands.size(); ++I) {
        if (!Subcommands[I]->parsed()) continue;
        Options.HasTarget = Subcommands[I]->count("--output") > 0;
        if (Options.HasTarget && Options.Sources.size() > 1)
            return UsageError(*Subcommands[I], "-o can only be given with a single SOURCE", Err);
        ConversionContext Context;
        Context.WorkFolder = DefaultWorkFolder();
        return ConvertFiles(*Commands[I], Options, Context, Out, Err);
    }
    return UsageError(App, "no subcommand given", Err);
}

} // namespace vellora::cli
