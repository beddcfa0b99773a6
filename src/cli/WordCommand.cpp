// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>
#include <map>
#include <memory>
#include <regex>

#include "cli/FileCommand.h"
#include "cli/PagesOption.h"
#include "cli/WatermarkOptions.h"
#include "pdf/PdfDocInfo.h"

namespace vellora::cli {
namespace {

// "WxH" with both sides whole numbers of pixels, as --screen takes it. Sides too
// long for an int come out as INT_MAX, which the range check refuses.
ScreenSize ParseScreen(const std::string& Text) {
    // Static, so the pattern is compiled once, though both the option's check and Request parse
    // the text.
    static const std::regex Shape("([0-9]+)[xX]([0-9]+)");
    std::smatch M;
    // regex_match needs the whole text to fit, so "1024x768px" and "-5x768" are refused.
    if (!std::regex_match(Text, M, Shape))
        throw CLI::ValidationError("--screen", "expects WIDTHxHEIGHT, e.g. 1024x768");
    const auto Side = [](const std::string& Digits) {
        // Nine digits are at most 999999999, which fits an int, so stoi cannot overflow. Leading
        // zeros count as digits too: "0000001024" has ten and becomes INT_MAX.
        return Digits.size() > 9 ? std::numeric_limits<int>::max() : std::stoi(Digits);
    };
    return {Side(M[1]), Side(M[2])};
}

// Built from the same TMyWord limits the --screen check compares with, so the message follows when
// they change.
std::string ScreenRange() {
    return "the screen must be from " + std::to_string(TMyWord::MinScreenWidth) + "x" +
           std::to_string(TMyWord::MinScreenHeight) + " to " + std::to_string(TMyWord::MaxScreenWidth) + "x" +
           std::to_string(TMyWord::MaxScreenHeight) + " pixels";
}

// vellora-convert word: Word documents to PDF, each page a picture of the page.
class WordCommand final : public FileCommand {
public:
    using FileCommand::FileCommand;

    // The options are bound to this object's fields, so the command must stay alive, and at the
    // same address, until parsing is over.
    void AddOptions(CLI::App& Sub) override {
        Sub.add_option("--quality", Quality_,
                       "JPEG quality of the page pictures; with --pages vector, of the document's photographs "
                       "(100 keeps the office's own quality)")
            ->capture_default_str()
            ->check(CLI::Range(1, 100));
        const std::map<std::string, int> Methods{{"clipboard", WordMethodClipboard}, {"screen", WordMethodScreen}};
        // The transformer swaps the name for its number before it is stored in Method_: "Screen",
        // in any letter case, becomes WordMethodScreen, 0.
        Sub.add_option("--method", Method_,
                       "clipboard: each page's text area inside its margins (default); "
                       "screen: each whole page as a capture of a screen of --screen's size")
            ->transform(CLI::CheckedTransformer(Methods, CLI::ignore_case))
            ->option_text("clipboard|screen");
        Sub.add_option("--screen", Screen_, "Screen size the screen method captures from")
            ->capture_default_str()
            ->check([](const std::string& Value) {
                // ParseScreen reports a bad shape by throwing, whereas a check reports through the
                // string it returns, so the exception is turned into a message here.
                try {
                    const ScreenSize S = ParseScreen(Value);
                    // The limits themselves are allowed; one side out of range is enough to refuse
                    // the size.
                    if (S.Width < TMyWord::MinScreenWidth || S.Height < TMyWord::MinScreenHeight ||
                        S.Width > TMyWord::MaxScreenWidth || S.Height > TMyWord::MaxScreenHeight)
                        return ScreenRange();
                } catch (const CLI::ValidationError&) {
                    return std::string("expects WIDTHxHEIGHT, e.g. 1024x768");
                }
                return std::string();
            });
        AddPagesOption(Sub, Pages_);
        Sub.add_flag("--no-text-layer", NoTextLayer_,
                     "Leave out the invisible words over the pictures that make the PDF searchable");
        Sub.add_flag("--no-links", NoLinks_, "Leave out the document's links and bookmarks");
        Sub.add_flag("--end-word", EndWord_,
                     "End a running winword.exe (Word under Wine) instead of skipping the conversion");
        AddWatermarkOptions(Sub, Watermark_);
    }

    // Starts from the base class's request and then overwrites the options that Word documents
    // have flags for. It changes no field, so it can be called again for another file.
    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request = FileCommand::Request(Source, Target);
        Request.Options.WordMethod = Method_;
        // The check has already passed any typed value and the default has the right shape, so
        // this second parse does not throw.
        Request.Options.Screen = ParseScreen(Screen_);
        Request.Options.ExportQuality = Quality_;
        Request.Options.TextLayer = !NoTextLayer_;
        Request.Options.Links = !NoLinks_;
        Request.Options.Pages = Pages_;
        // --yes only allows replacing PDFs, never ending other programs.
        Request.Options.RunningWord = EndWord_ ? RunningWordChoice::End : RunningWordChoice::Leave;
        const WatermarkControls Controls = ToWatermarkControls(Watermark_);
        // The lambda holds its own copy of the controls, so it does not depend on this command's
        // lifetime, and every stamp gets the same values.
        Request.Options.WatermarkSource = [Controls] { return Controls; };
        return Request;
    }

    // Asks a throwaway TPDFDocInfo for its author, so the writer's default name is not repeated
    // here.
    std::string DefaultAuthor() const override { return TPDFDocInfo(TPDFDateTime{}).Author(); }

private:
    int Quality_ = 100;
    int Method_ = WordMethodClipboard;
    // Kept as typed, so that the help can show the default and the check sees the text; Request
    // turns it into numbers.
    std::string Screen_ = "1024x768";
    bool EndWord_ = false;
    bool NoTextLayer_ = false;
    bool NoLinks_ = false;
    PageKind Pages_ = PageKind::Picture;
    WatermarkOptions Watermark_;
};

} // namespace

// WordCommand is local to this file, so other code creates one here and owns it through the base
// class.
std::unique_ptr<FileCommand> MakeWordCommand(const SourceKind& Kind) {
    return std::make_unique<WordCommand>(Kind);
}

} // namespace vellora::cli
