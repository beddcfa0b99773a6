#include <map>
#include <memory>
#include <regex>

#include "cli/FileCommand.h"
#include "cli/WatermarkOptions.h"
#include "pdf/PdfDocInfo.h"

namespace vellora::cli {
namespace {

// "WxH" with both sides whole numbers of pixels, as --screen takes it.
ScreenSize ParseScreen(const std::string& Text) {
    static const std::regex Shape("([0-9]{1,5})[xX]([0-9]{1,5})");
    std::smatch M;
    if (!std::regex_match(Text, M, Shape))
        throw CLI::ValidationError("--screen", "expects WIDTHxHEIGHT, e.g. 1024x768");
    return {std::stoi(M[1]), std::stoi(M[2])};
}

// vellora-convert word: Word documents to PDF, each page a picture of the page.
class WordCommand final : public FileCommand {
public:
    std::string Name() const override { return "word"; }
    std::string Description() const override {
        return "Convert Word documents, each page a picture placed inside the page's margins";
    }
    std::string SourceDescription() const override { return "Word documents (.doc, .docx, .docm, .dotx, .rtf, .odt)"; }

    void AddOptions(CLI::App& Sub) override {
        Sub.add_option("--quality", Quality_, "JPEG quality of the page pictures")
            ->capture_default_str()
            ->check(CLI::Range(1, 100));
        const std::map<std::string, int> Methods{{"clipboard", WordMethodClipboard}, {"screen", WordMethodScreen}};
        Sub.add_option("--method", Method_,
                       "clipboard: each page's text area inside its margins (default); "
                       "screen: each whole page as a capture of a screen of --screen's size")
            ->transform(CLI::CheckedTransformer(Methods, CLI::ignore_case))
            ->option_text("clipboard|screen");
        Sub.add_option("--screen", Screen_, "Screen size the screen method captures from")
            ->capture_default_str()
            ->check([](const std::string& Value) {
                try {
                    const ScreenSize S = ParseScreen(Value);
                    if (S.Width < TMyWord::CaptureWidth || S.Height <= TMyWord::CaptureTop + TMyWord::CaptureBottomGap)
                        return std::string("the screen must be at least 460x126");
                } catch (const CLI::ValidationError&) {
                    return std::string("expects WIDTHxHEIGHT, e.g. 1024x768");
                }
                return std::string();
            });
        Sub.add_flag("--no-text-layer", NoTextLayer_,
                     "Leave out the invisible words over the pictures that make the PDF searchable");
        Sub.add_flag("--end-word", EndWord_,
                     "End a running winword.exe (Word under Wine) instead of skipping the conversion");
        AddWatermarkOptions(Sub, Watermark_);
    }

    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request;
        Request.Kind = ConversionKind::WordDocument;
        Request.Source = Source;
        Request.Target = Target;
        Request.WordMethod = Method_;
        Request.Screen = ParseScreen(Screen_);
        Request.Quality = Quality_;
        Request.TextLayer = !NoTextLayer_;
        // --yes only allows replacing PDFs, never ending other programs.
        Request.RunningWord = EndWord_ ? RunningWordChoice::End : RunningWordChoice::Leave;
        return Request;
    }

    void PrepareContext(ConversionContext& Context) const override {
        const WatermarkControls Controls = ToWatermarkControls(Watermark_);
        Context.WatermarkSource = [Controls] { return Controls; };
    }

    bool UsesOffice() const override { return true; }

    std::string DefaultAuthor() const override { return TPDFDocInfo(TPDFDateTime{}).Author(); }

private:
    int Quality_ = 100;
    int Method_ = WordMethodClipboard;
    std::string Screen_ = "1024x768";
    bool EndWord_ = false;
    bool NoTextLayer_ = false;
    WatermarkOptions Watermark_;
};

} // namespace

std::unique_ptr<FileCommand> MakeWordCommand() {
    return std::make_unique<WordCommand>();
}

} // namespace vellora::cli
