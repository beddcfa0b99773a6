#include "cli/ArchiveOption.h"

namespace vellora::cli {

void AddArchiveOption(CLI::App& Subcommand, std::string& Level) {
    // A flag with a default value: "--pdfa" alone means 2b, and it never takes the
    // next word, which is a SOURCE.
    Subcommand
        .add_flag("--pdfa{2b}", Level,
                  "Write an archive file: PDF/A-2b, or with --pdfa=1b PDF/A-1b (every font embedded, "
                  "XMP metadata, an sRGB colour profile)")
        ->check(CLI::IsMember({"2b", "1b"}, CLI::ignore_case));
}

TPDFArchiveLevel ArchiveLevelOf(const std::string& Level) {
    if (Level.empty()) return TPDFArchiveLevel::None;
    if (Level == "1b" || Level == "1B") return TPDFArchiveLevel::A1b;
    return TPDFArchiveLevel::A2b;
}

} // namespace vellora::cli
