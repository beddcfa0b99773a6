// SPDX-License-Identifier: GPL-3.0-or-later
#include <map>

#include "cli/FileCommand.h"
#include "platform/ocr/TextRecognition.h"

namespace vellora::cli {

namespace {

// `picture`: one picture per PDF page of A4, A3 or A2.
class PictureCommand final : public FileCommand {
public:
    using FileCommand::FileCommand;

    // Parsing writes straight into this object's fields, so the command must outlive the parse;
    // Request reads them afterwards.
    void AddOptions(CLI::App& Subcommand) override {
        // The paper index of the picture page: 0 A4, 1 A3, 2 A2.
        const std::map<std::string, int> Papers{{"A4", 0}, {"A3", 1}, {"A2", 2}};
        // The transformer replaces the name by its index before the conversion to int, so "a3"
        // stores 1.
        Subcommand.add_option("--paper", PaperIndex_, "Paper size of the page: A4 (default), A3 or A2")
            ->transform(CLI::CheckedTransformer(Papers, CLI::ignore_case))
            ->option_text("A4|A3|A2");
        Subcommand.add_flag("--ocr", Recognise_,
                            "Recognise the text in each picture and lay it invisibly over the picture, so the "
                            "PDF can be searched");
        Subcommand
            .add_option("--ocr-lang", Languages_,
                        "Languages of the text to recognise, joined by +, e.g. eng+deu (implies --ocr; default: "
                        "the locale's language when its data is installed, else eng)")
            ->option_text("LANGS")
            ->check([](const std::string& Languages) {
                // CLI11 takes an empty string as valid and other text as the error, so the
                // exception's message becomes a parse error and bad languages are refused before a
                // request is built.
                try {
                    CheckRecognitionLanguages(Languages);
                    return std::string();
                } catch (const ERecognitionError& Error) {
                    return std::string(Error.what());
                }
            });
    }

    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request = FileCommand::Request(Source, Target);
        Request.Options.PaperIndex = PaperIndex_;
        // Named languages win with or without --ocr. The default is looked up only for --ocr
        // alone; with neither, the field stays as the base request left it.
        if (!Languages_.empty())
            Request.Options.RecognitionLanguages = Languages_;
        else if (Recognise_)
            Request.Options.RecognitionLanguages = DefaultRecognitionLanguages();
        return Request;
    }

private:
    int PaperIndex_ = 0;
    bool Recognise_ = false;
    // Empty means that --ocr-lang was not given.
    std::string Languages_;
};

} // namespace

// PictureCommand is local to its source file, so the command table obtains one through this
// function.
std::unique_ptr<FileCommand> MakePictureCommand(const SourceKind& Kind) {
    return std::make_unique<PictureCommand>(Kind);
}

} // namespace vellora::cli
