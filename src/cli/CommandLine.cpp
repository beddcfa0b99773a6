// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/ArchiveOption.h"
#include "cli/FileLoop.h"
#include "cli/JobsOption.h"
#include "cli/SourceList.h"
#include "cli/TerminalText.h"
#include "convert/WorkFolderScope.h"
#include "platform/system/FileVersion.h"

#include <algorithm>

namespace vellora::cli {

namespace {

// Turns an argument list into one conversion run and its exit code. Every FileCommand gets a
// subcommand, and all of them fill one shared CommonOptions. After parsing come the checks that
// span several options, then the sources of a list are appended, and ConvertFiles does the work
// and supplies the exit code. Help and version text go to Out, while usage errors go through
// UsageError to Err.
const char* const Program = "vellora-convert";

// The exit codes stand here as plain digits, so this text has to change together with ExitSuccess,
// ExitFailure and ExitUsage.
std::string Epilog() {
    return "Each SOURCE is converted to its own PDF, by default SOURCE with its extension\n"
           "changed to .pdf. An existing PDF is replaced only with --yes; without it the\n"
           "command says what it would replace and leaves it alone.\n"
           "Intermediate files go to a private working folder under $TMPDIR (default /tmp),\n"
           "emptied before and after every conversion.\n"
           "--files-from reads the sources from a list, one path a line, so workers can share\n"
           "out a batch; --skip-up-to-date lets a stopped one run again, and --report keeps\n"
           "a line of JSON per source.\n"
           "Exit status: 0 all converted (or up to date), 1 a file failed or was not\n"
           "replaced, 2 usage error.";
}

// CLI11 keeps references to the fields of Options, so Options must outlive the parse. Sharing one
// object between subcommands works because a run accepts exactly one of them.
void AddCommonOptions(CLI::App& Sub, const FileCommand& Command, CommonOptions& Options) {
    Sub.add_option("SOURCE", Options.Sources, Command.SourceDescription() + " to convert");
    Sub.add_option("-o,--output", Options.Target, "The PDF to write (only with one SOURCE)");
    // The default is only shown in the help; Options.Author stays empty without the option, and
    // ConvertFiles then leaves the request's own author alone.
    Sub.add_option("--author", Options.Author,
                   "Author written into the PDF (default \"" + Command.DefaultAuthor() + "\")");
    Sub.add_flag("--open", Options.Open, "Open the PDF with the desktop's viewer when it is done");
    Sub.add_flag("-y,--yes", Options.Yes, "Replace an existing PDF without asking");
    Sub.add_flag("--progress", Options.Progress,
                 "Print \"SOURCE: N%\" lines on stderr also when it is not a terminal "
                 "(on a terminal one line is redrawn in place)");
    AddArchiveOption(Sub, Options.PdfArchive);
    AddJobsOption(Sub, Options.Jobs);
    auto* Lines = Sub.add_option("--files-from", Options.FilesFrom,
                                 "Also convert the sources listed in FILE, one path a line (- reads standard "
                                 "input); empty lines are skipped")
                      ->option_text("FILE");
    auto* Nuls = Sub.add_option("--files-from0", Options.FilesFrom0,
                                "The same for a list of NUL-terminated paths, as find -print0 writes them")
                     ->option_text("FILE");
    // CLI11 applies the exclusion in both directions, so at most one of the two lists is ever
    // read.
    Lines->excludes(Nuls);
    Sub.add_flag("--skip-up-to-date", Options.SkipUpToDate,
                 "Leave a SOURCE whose PDF is newer than it, so a stopped batch can be run again");
    Sub.add_option("--report", Options.Report,
                   "Add one JSON line per SOURCE to FILE: source, target, status, message, pages, seconds")
        ->option_text("FILE");
}

// The sources named on the command line, then those of the list.
void AddListedSources(const CLI::App& Sub, CommonOptions& Options) {
    // Paths are appended, so a.jpg on the command line and a list of b.jpg and c.jpg are converted
    // in the order a, b, c.
    if (Sub.count("--files-from") > 0)
        for (auto& Path : ReadSourceList(Options.FilesFrom, ListSeparator::Newline)) Options.Sources.push_back(Path);
    if (Sub.count("--files-from0") > 0)
        for (auto& Path : ReadSourceList(Options.FilesFrom0, ListSeparator::Nul)) Options.Sources.push_back(Path);
}

int UsageError(CLI::App& App, const std::string& Message, std::ostream& Err) {
    Err << Program << ": " << OneLine(Message) << "\n";
    // For a subcommand the parent's name goes in front, so a mistake after word suggests
    // 'vellora-convert word --help'.
    std::string Usage = App.get_name();
    if (auto* Parent = App.get_parent()) Usage = Parent->get_name() + " " + Usage;
    Err << "Run '" << Usage << " --help' for usage.\n";
    return ExitUsage;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& Arguments, std::vector<std::unique_ptr<FileCommand>> Commands,
                   std::ostream& Out, std::ostream& Err) {
    CLI::App App{"Converts pictures, PowerPoint presentations and Word documents into PDF files.", Program};
    // Set before the subcommands are added, because each inherits the footer when it is created.
    App.footer(Epilog());
    App.require_subcommand(1);
    App.set_version_flag("--version", std::string(Program) + " " + ProgramFileVersion());

    CommonOptions Options;
    std::vector<CLI::App*> Subcommands;
    for (auto& Command : Commands) {
        CLI::App* Sub = App.add_subcommand(Command->Name(), Command->Description());
        AddCommonOptions(*Sub, *Command, Options);
        Command->AddOptions(*Sub);
        // Kept in step with Commands: the same index later leads from the parsed subcommand to its
        // FileCommand.
        Subcommands.push_back(Sub);
    }

    // CLI11 wants the arguments without the program name, last one first.
    std::vector<std::string> Reversed(Arguments.rbegin(), Arguments.rend());
    // The program name, first in Arguments, is now last: {vellora-convert, word, a.doc} becomes
    // {a.doc, word}. The check keeps pop_back off an empty vector.
    if (!Reversed.empty()) Reversed.pop_back();
    try {
        App.parse(Reversed);
    } catch (const CLI::CallForHelp&) {
        // App.help() passes on to the chosen subcommand, if there is one. This handler and the
        // next must precede ParseError, which is a base class of both.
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
        CLI::App& Sub = *Subcommands[I];
        const bool Listed = Sub.count("--files-from") > 0 || Sub.count("--files-from0") > 0;
        // SOURCE is not marked as required in CLI11, since a list may supply the sources instead.
        if (Options.Sources.empty() && !Listed)
            return UsageError(Sub, "SOURCE is required (or --files-from FILE)", Err);
        const std::pair<const char*, const std::string*> Files[] = {{"--files-from", &Options.FilesFrom},
                                                                    {"--files-from0", &Options.FilesFrom0},
                                                                    {"--report", &Options.Report}};
        // An empty value must be caught here: ConvertFiles takes an empty Report to mean that no
        // report was asked for.
        for (const auto& [Name, Value] : Files)
            if (Sub.count(Name) > 0 && Value->empty()) return UsageError(Sub, Name + std::string(" needs a file"), Err);
        Options.HasTarget = Sub.count("--output") > 0;
        // Refused even if the list would hold a single path, and decided before the list, possibly
        // standard input, is read.
        if (Options.HasTarget && Listed) return UsageError(Sub, "-o cannot be given with a list of files", Err);
        if (Options.HasTarget && Options.Sources.size() > 1)
            return UsageError(Sub, "-o can only be given with a single SOURCE", Err);
        try {
            AddListedSources(Sub, Options);
        } catch (const ESourceListError& E) {
            // The command line itself was well formed, so this ends with 1 and without the usage
            // hint.
            Err << OneLine(E.what()) << "\n";
            return ExitFailure;
        }
        ConversionContext Context;
        // Only the working folder is chosen here; ConvertFiles supplies progress and office where
        // the context has none.
        Context.WorkFolder = DefaultWorkFolder();
        return ConvertFiles(*Commands[I], Options, Context, Out, Err);
    }
    return UsageError(App, "no subcommand given", Err);
}

} // namespace vellora::cli
