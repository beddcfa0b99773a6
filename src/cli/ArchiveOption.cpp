#include "cli/ArchiveOption.h"

#include <cctype>

namespace vellora::cli {

void AddArchiveOption(CLI::App& Subcommand, std::string& Level) {
    // A flag that may carry a value: "--pdfa" alone means 2b, and it never takes the
    // next word, which is a SOURCE.
    Subcommand
        .add_flag("--pdfa", Level,
                  "Write an archive file: PDF/A-2b, or with --pdfa=1b PDF/A-1b (every font embedded, "
                  "XMP metadata, an sRGB colour profile)")
        ->option_text("[=2b|1b]")
        ->transform(CLI::Validator(
            [](std::string& Value) {
                if (Value == "true" || Value.empty()) Value = "2b";
                for (char& C : Value) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
                if (Value == "2b" || Value == "1b") return std::string();
                return "--pdfa takes 2b or 1b, not " + Value;
            },
            "", "PDF/A level"));
}

TPDFArchiveLevel ArchiveLevelOf(const std::string& Level) {
    if (Level.empty()) return TPDFArchiveLevel::None;
    if (Level == "1b") return TPDFArchiveLevel::A1b;
    return TPDFArchiveLevel::A2b;
}

} // namespace vellora::cli
