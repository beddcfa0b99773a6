// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ArchiveOption.h"

#include <cctype>

namespace vellora::cli {

void AddArchiveOption(CLI::App& Subcommand, std::string& Level) {
    // A flag that may carry a value: "--pdfa" alone means 2b, and it never takes the
    // next word, which is a SOURCE.
    Subcommand
        .add_flag("--pdfa", Level,
                  "Write an archive file: PDF/A-2b, or with --pdfa=1b PDF/A-1b (every font embedded, "
                  "XMP metadata, an sRGB colour profile); --pdfa=best writes a plain PDF, saying so, "
                  "where PDF/A-2b cannot be made")
        ->option_text("[=2b|1b|best]")
        ->transform(CLI::Validator(
            [](std::string& Value) {
                if (Value == "true" || Value.empty()) Value = "2b";
                for (char& C : Value) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
                if (Value == "2b" || Value == "1b" || Value == "best") return std::string();
                return "--pdfa takes 2b, 1b or best, not " + Value;
            },
            "", "PDF/A level"));
}

ArchiveChoice ArchiveChoiceOf(const std::string& Level) {
    if (Level.empty()) return ArchiveChoice::None;
    if (Level == "1b") return ArchiveChoice::A1b;
    if (Level == "best") return ArchiveChoice::Best;
    return ArchiveChoice::A2b;
}

} // namespace vellora::cli
