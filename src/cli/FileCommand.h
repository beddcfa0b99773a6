#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "convert/ConversionContext.h"
#include "convert/ConversionJob.h"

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
};

// One kind of conversion on the command line (picture, ppt, word). The frame parses
// the shared options, builds the context, and runs the conversion job for every
// source; the kind supplies only what differs: its options, turned into the request
// and into what the context carries for it (the watermark). One object lives for the
// whole run.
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
    // The request converting Source to Target with the kind's options.
    virtual ConversionRequest Request(const std::string& Source, const std::string& Target) const = 0;
    // Sets what the kind's conversions read from the context (the watermark).
    virtual void PrepareContext(ConversionContext& Context) const { (void)Context; }
    // Whether its conversions need the office; the frame then keeps one for the run.
    virtual bool UsesOffice() const { return false; }
    // The Author its PDFs carry when --author is not given.
    virtual std::string DefaultAuthor() const { return ConversionContext{}.DocumentAuthor; }
};

// The registered subcommands, in the order --help lists them (Subcommands.cpp).
std::vector<std::unique_ptr<FileCommand>> MakeFileCommands();

} // namespace vellora::cli
