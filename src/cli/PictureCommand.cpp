#include <map>

#include "cli/FileCommand.h"
#include "platform/ocr/TextRecognition.h"

namespace vellora::cli {

namespace {

// `picture`: one picture per PDF page of A4, A3 or A2.
class PictureCommand final : public FileCommand {
public:
    std::string Name() const override { return "picture"; }
    std::string Description() const override {
        return "Convert pictures (JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF) to one-page PDFs";
    }
    std::string SourceDescription() const override { return "JPEG, PNG, BMP, TIFF, GIF, WebP or HEIF pictures"; }

    void AddOptions(CLI::App& Subcommand) override {
        // The paper index of the picture page: 0 A4, 1 A3, 2 A2.
        const std::map<std::string, int> Papers{{"A4", 0}, {"A3", 1}, {"A2", 2}};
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
                try {
                    CheckRecognitionLanguages(Languages);
                    return std::string();
                } catch (const ERecognitionError& Error) {
                    return std::string(Error.what());
                }
            });
    }

    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request;
        Request.Kind = ConversionKind::Picture;
        Request.Source = Source;
        Request.Target = Target;
        Request.PaperIndex = PaperIndex_;
        if (!Languages_.empty())
            Request.RecognitionLanguages = Languages_;
        else if (Recognise_)
            Request.RecognitionLanguages = DefaultRecognitionLanguages();
        return Request;
    }

private:
    int PaperIndex_ = 0;
    bool Recognise_ = false;
    std::string Languages_;
};

} // namespace

std::unique_ptr<FileCommand> MakePictureCommand() {
    return std::make_unique<PictureCommand>();
}

} // namespace vellora::cli
