// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowArguments.h"

#include "platform/system/FileVersion.h"

namespace vellora {

namespace {

// Answers the help and version requests as text on a given stream and tells the caller whether to
// go on. An exit code means the answer has been written and the program can end; an empty result
// means the window should open.
const char* const Program = "vellora";

// Laid out as the command line's help is, so one reader checks both against their
// manual pages.
const char* const Help = "Opens the Vellora Converter window: Word documents, PowerPoint presentations and\n"
                         "pictures become PDF files.\n"
                         "Usage: vellora [OPTIONS] [FILE]\n"
                         "\n"
                         "Positionals:\n"
                         "  FILE                        A document, presentation or picture: the window opens\n"
                         "                              the page of its kind with FILE as the source\n"
                         "\n"
                         "Options:\n"
                         "  -h,--help                   Print this help message and exit\n"
                         "  --version                   Display program version information and exit\n";

} // namespace

std::optional<int> AnswerInformationArguments(const std::vector<std::string>& Arguments, std::ostream& Out) {
    if (Arguments.size() < 2) return std::nullopt;
    // Only the first argument after the program name is looked at, so "vellora a.doc --help" opens
    // the window.
    const std::string& First = Arguments[1];
    if (First == "-h" || First == "--help") {
        Out << Help;
        return 0;
    }
    if (First == "--version") {
        Out << Program << " " << ProgramFileVersion() << "\n";
        return 0;
    }
    // Reached by file names and by unknown options alike; neither is reported here.
    return std::nullopt;
}

} // namespace vellora
