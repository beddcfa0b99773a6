// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "convert/ConversionContext.h"
#include "convert/ConversionJob.h"
#include "convert/ConversionOptions.h"
#include "convert/Prompt.h"

namespace vellora {

// Which of the office's openers takes a kind's files, if any.
enum class OfficeFamily { None, TextDocument, Presentation };

struct SourceExtension {
    std::string Name;                   // with its dot, lower case: ".docx"
    std::vector<std::string> MimeTypes; // what the desktop entry claims for it
    // False for a format the window's Browse offers, as it always has, though the
    // converter refuses it (Windows metafiles): no completion, no help text.
    bool Converted = true;
};

// One kind of source file and everything both front ends and the data files know of
// it. Adding a kind is a row here, its driver and its test.
struct SourceKind {
    ConversionKind Kind = ConversionKind::Picture;
    OfficeFamily Office = OfficeFamily::None;
    std::string Command;     // the command line's subcommand: "word"
    std::string Description; // its one line in the command line's --help
    std::string SourceHelp;  // what SOURCE is, in the subcommand's --help
    int WindowPage = 0;      // the window's page for it, by index in its page control
    // The file-type label of the window's convert panel ("FileType: " + Label): for
    // LabelledExtension only, as the window always did, or for every file no other
    // row labels when LabelledExtension is empty.
    std::string Label;
    std::string LabelledExtension;
    std::vector<SourceExtension> Extensions; // in the Browse filter's order, the original's first
    // The kind's input check (InputChecks.h) and its driver, as the conversion job
    // runs them; and whether a running Word is to be dealt with first.
    bool (*CheckInput)(const std::string& Source, const std::string& Target, IPrompt& Prompt) = nullptr;
    void (*Convert)(const std::string& Source, const std::string& Target, const ConversionOptions& Options,
                    ConversionContext& Context) = nullptr;
    bool GuardsAgainstWord = false;
    // The driver of PageKind::Vector, for kinds the office exports as PDF; null for none.
    void (*ConvertAsVector)(const std::string& Source, const std::string& Target, const ConversionOptions& Options,
                            ConversionContext& Context) = nullptr;
};

using SourceKindTable = std::vector<SourceKind>;

// The kinds this converter handles: Word-like documents, presentations, pictures, in
// the order the command line's help and completion list them.
const SourceKindTable& SourceKinds();

// The row of Kind in Table; throws std::out_of_range when there is none.
const SourceKind& SourceKindOf(ConversionKind Kind, const SourceKindTable& Table = SourceKinds());

// The row listing Path's extension (from the last '.' after the last '/', compared
// without regard to case), or null.
const SourceKind* SourceKindForFile(const std::string& Path, const SourceKindTable& Table = SourceKinds());

// The extensions the converter takes for Kind, without their dots: "doc", "docx", ...
std::vector<std::string> ConvertedExtensions(const SourceKind& Kind);

} // namespace vellora
