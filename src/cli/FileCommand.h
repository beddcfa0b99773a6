#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "convert/ConversionContext.h"
#include "convert/Prompt.h"

namespace vellora::cli {

// The options every file-converting subcommand shares; the frame defines them.
struct CommonOptions {
    std::vector<std::string> Sources;
    std::string Target;     // -o: only with a single source
    bool HasTarget = false; // -o was given (an empty -o is the input check's error)
    std::string Author;     // --author: empty keeps the default
    bool Open = false;      // --open
    bool Yes = false;       // --yes: answers OK to "replace the existing target?"
};

// One kind of conversion on the command line (picture, ppt, word). The frame parses
// the shared options, builds the context, and for every source runs the kind's input
// check and then its conversion inside the working-folder handling; the kind supplies
// only what differs. One object lives for the whole run, so a kind may keep an
// expensive helper (the office) between files and release it in its destructor.
class FileCommand {
public:
    virtual ~FileCommand() = default;
    // The subcommand's name and its one-line description for --help.
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    // What SOURCE is, for --help ("JPEG, PNG or BMP pictures").
    virtual std::string SourceDescription() const = 0;
    // Adds the kind's own options (and any shared option group it uses).
    virtual void AddOptions(CLI::App& Subcommand) { (void)Subcommand; }
    // The kind's input check: one of the Validate*Input functions.
    virtual bool Validate(const std::string& Source, const std::string& Target, IPrompt& Prompt) = 0;
    // Converts one file. Context is the run's context: a kind may set its watermark
    // source or progress display here.
    virtual void Convert(const std::string& Source, const std::string& Target, ConversionContext& Context) = 0;
};

// The registered subcommands, in the order --help lists them (Subcommands.cpp).
std::vector<std::unique_ptr<FileCommand>> MakeFileCommands();

} // namespace vellora::cli
