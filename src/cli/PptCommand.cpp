// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include "cli/FileCommand.h"
#include "cli/PagesOption.h"
#include "cli/WatermarkOptions.h"

namespace vellora::cli {
namespace {

// vellora-convert ppt: presentations to PDF, N slides to a landscape A4 page.
class PptCommand final : public FileCommand {
public:
    using FileCommand::FileCommand;

    void AddOptions(CLI::App& Sub) override {
        // The default shown in the help is read from SlidesPerPage_ at this moment. Only the
        // listed layouts pass, so 5, 7 and 8 are refused during parsing.
        Sub.add_option("--slides-per-page", SlidesPerPage_, "Slides on each page")
            ->capture_default_str()
            ->check(CLI::IsMember({1, 2, 3, 4, 6, 9}));
        AddPagesOption(Sub, Pages_);
        Sub.add_flag("--no-text-layer", NoTextLayer_,
                     "Leave out the invisible words over the pictures that make the PDF searchable");
        Sub.add_flag("--hidden-slides", HiddenSlides_,
                     "Convert the hidden slides too (left out by default, as in a show)");
        Sub.add_flag("--no-links", NoLinks_, "Leave out the document's links and bookmarks");
        AddWatermarkOptions(Sub, Watermark_);
    }

    // Adds the parsed options to the base request; call it after parsing, or it carries the
    // defaults.
    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request = FileCommand::Request(Source, Target);
        Request.Options.SlidesPerPage = SlidesPerPage_;
        // The flag switches the layer off while the request's field switches it on, hence the
        // negation; Links works the same way.
        Request.Options.TextLayer = !NoTextLayer_;
        Request.Options.HiddenSlides = HiddenSlides_;
        Request.Options.Links = !NoLinks_;
        const WatermarkControls Controls = ToWatermarkControls(Watermark_);
        // The lambda holds its own copy of the controls, so the request does not depend on this
        // command's lifetime, and each call gives the same values.
        Request.Options.WatermarkSource = [Controls] { return Controls; };
        Request.Options.Pages = Pages_;
        return Request;
    }

private:
    int SlidesPerPage_ = 1; // as the window starts
    bool NoTextLayer_ = false;
    bool HiddenSlides_ = false;
    bool NoLinks_ = false;
    // Keep this the same as the default named in the help of AddPagesOption, which does not set
    // it.
    PageKind Pages_ = PageKind::Picture;
    WatermarkOptions Watermark_;
};

} // namespace

std::unique_ptr<FileCommand> MakePptCommand(const SourceKind& Kind) {
    return std::make_unique<PptCommand>(Kind);
}

} // namespace vellora::cli
