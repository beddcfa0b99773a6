#include "cli/CommandLine.h"

#include "cli/FileLoop.h"
#include "convert/WorkFolderScope.h"
#include "platform/system/FileVersion.h"

#include <algorithm>

namespace vellora::cli {

namespace {

const char* const kProgram = "vellora-convert";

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
                   "Author written into the PDF (default \"" + ConversionContext{}.DocumentAuthor + "\")");
    Sub.add_flag("--open", Options.Open, "Open the PDF with the desktop's viewer when it is done");
    Sub.add_flag("-y,--yes", Options.Yes, "Replace an existing PDF without asking");
}

int UsageError(CLI::App& App, const std::string& Message, std::ostream& Err) {
    Err << kProgram << ": " << Message << "\n";
    std::string usage = App.get_name();
    if (auto* parent = App.get_parent()) usage = parent->get_name() + " " + usage;
    Err << "Run '" << usage << " --help' for usage.\n";
    return kExitUsage;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& Arguments, std::vector<std::unique_ptr<FileCommand>> Commands,
                   std::ostream& Out, std::ostream& Err) {
    CLI::App app{"Converts pictures, PowerPoint presentations and Word documents into PDF files.", kProgram};
    app.footer(Epilog());
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string(kProgram) + " " + ProgramFileVersion());

    CommonOptions options;
    std::vector<CLI::App*> subcommands;
    for (auto& command : Commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        AddCommonOptions(*sub, *command, options);
        command->AddOptions(*sub);
        subcommands.push_back(sub);
    }

    // CLI11 wants the arguments without the program name, last one first.
    std::vector<std::string> reversed(Arguments.rbegin(), Arguments.rend());
    if (!reversed.empty()) reversed.pop_back();
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        Out << app.help();
        return kExitSuccess;
    } catch (const CLI::CallForVersion& e) {
        Out << e.what() << "\n";
        return kExitSuccess;
    } catch (const CLI::ParseError& e) {
        CLI::App* failed = &app;
        for (auto* sub : subcommands)
            if (sub->parsed()) failed = sub;
        if (e.get_name() == "CallForHelp" || e.get_name() == "CallForAllHelp") {
            Out << failed->help();
            return kExitSuccess;
        }
        return UsageError(*failed, e.what(), Err);
    }

    for (std::size_t i = 0; i < subcommands.size(); ++i) {
        if (!subcommands[i]->parsed()) continue;
        options.HasTarget = subcommands[i]->count("--output") > 0;
        if (options.HasTarget && options.Sources.size() > 1)
            return UsageError(*subcommands[i], "-o can only be given with a single SOURCE", Err);
        ConversionContext context;
        context.WorkFolder = DefaultWorkFolder();
        return ConvertFiles(*Commands[i], options, context, Out, Err);
    }
    return UsageError(app, "no subcommand given", Err);
}

} // namespace vellora::cli
