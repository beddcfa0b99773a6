// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include "cli/FileCommand.h"

namespace vellora::cli {

namespace {

// `picture`: one picture per PDF page of A4, A3 or A2.
class PictureCommand final : public FileCommand {
public:
    using FileCommand::FileCommand;

    void AddOptions(CLI::App& Subcommand) override {
        // The paper index of the picture page: 0 A4, 1 A3, 2 A2.
        const std::map<std::string, int> Papers{{"A4", 0}, {"A3", 1}, {"A2", 2}};
        Subcommand.add_option("--paper", PaperIndex_, "Paper size of the page: A4 (default), A3 or A2")
            ->transform(CLI::CheckedTransformer(Papers, CLI::ignore_case))
            ->option_text("A4|A3|A2");
    }

    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request = FileCommand::Request(Source, Target);
        Request.Options.PaperIndex = PaperIndex_;
        return Request;
    }

private:
    int PaperIndex_ = 0;
};

} // namespace

std::unique_ptr<FileCommand> MakePictureCommand(const SourceKind& Kind) {
    return std::make_unique<PictureCommand>(Kind);
}

} // namespace vellora::cli
