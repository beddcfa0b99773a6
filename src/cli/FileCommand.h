// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "convert/ConversionContext.h"
#include "convert/ConversionJob.h"
#include "convert/SourceKindTable.h"

namespace vellora::cli {

// The options every file-converting subcommand shares; the frame defines them.
struct CommonOptions {
    std::vector<std::string> Sources;
    std::string Target;     // -o: only with a single source
    bool HasTarget = false; // -o was given (an empty -o is the input check's error)
    std::string Author;     // --author: empty keeps the default
    bool Open = false;      // --open
    bool Yes = false;       // --yes: answers OK to "replace the existing target?"
    bool Progress = false;  // --progress: progress lines also when stderr is no terminal
    std::string PdfArchive; // --pdfa[=LEVEL], as typed; empty without it
    int Jobs = 0;           // -j/--jobs: files converted at once; 0 chooses DefaultJobs

    // Batches shared out between workers and run again after a stop.
    std::string FilesFrom;     // --files-from: a list of sources, one a line ("-": standard input)
    std::string FilesFrom0;    // --files-from0: the same, NUL-terminated
    bool SkipUpToDate = false; // --skip-up-to-date: leave a source whose PDF is newer
    std::string Report;        // --report: the file each source's JSON line is added to
};

// One kind of conversion on the command line (picture, ppt, word), named and
// described by its row of the source kinds. The frame parses the shared options,
// builds the context, and runs the conversion job for every source; the kind
// supplies only what differs: its options, turned into the request. One object
// lives for the whole run.
class FileCommand {
public:
    explicit FileCommand(SourceKind Kind) : Kind_(std::move(Kind)) {}
    virtual ~FileCommand() = default;
    // The subcommand's name and its one-line description for --help.
    std::string Name() const { return Kind_.Command; }
    std::string Description() const { return Kind_.Description; }
    // What SOURCE is, for --help ("JPEG, PNG or BMP pictures").
    std::string SourceDescription() const { return Kind_.SourceHelp; }
    // Adds the kind's own options (and any shared option group it uses).
    virtual void AddOptions(CLI::App& Subcommand) { (void)Subcommand; }
    // The request converting Source to Target with the kind's options; the frame
    // adds the shared ones.
    virtual ConversionRequest Request(const std::string& Source, const std::string& Target) const {
        ConversionRequest Request;
        Request.Kind = Kind_.Kind;
        Request.Source = Source;
        Request.Target = Target;
        return Request;
    }
    // Whether its conversions need the office; the frame then keeps one for the run.
    bool UsesOffice() const { return Kind_.Office != OfficeFamily::None; }
    // The Author its PDFs carry when --author is not given.
    virtual std::string DefaultAuthor() const { return ConversionOptions{}.DocumentAuthor; }

private:
    SourceKind Kind_;
};

// A subcommand for every row of Table, in its order (Subcommands.cpp).
std::vector<std::unique_ptr<FileCommand>> MakeFileCommands(const SourceKindTable& Table = SourceKinds());

} // namespace vellora::cli
