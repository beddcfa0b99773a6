#include <memory>

#include "cli/FileCommand.h"
#include "cli/WatermarkOptions.h"

namespace vellora::cli {
namespace {

// vellora-convert ppt: presentations to PDF, N slides to a landscape A4 page.
class PptCommand final : public FileCommand {
public:
    std::string Name() const override { return "ppt"; }
    std::string Description() const override {
        return "Convert PowerPoint presentations, 1, 2, 3, 4, 6 or 9 slides to a landscape A4 page";
    }
    std::string SourceDescription() const override {
        return "PowerPoint presentations (.ppt, .pps, .pptx, .ppsx, .odp)";
    }

    void AddOptions(CLI::App& Sub) override {
        Sub.add_option("--slides-per-page", SlidesPerPage_, "Slides on each page")
            ->capture_default_str()
            ->check(CLI::IsMember({1, 2, 3, 4, 6, 9}));
        Sub.add_flag("--no-text-layer", NoTextLayer_,
                     "Leave out the invisible words over the pictures that make the PDF searchable");
        AddWatermarkOptions(Sub, Watermark_);
    }

    ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
        ConversionRequest Request;
        Request.Kind = ConversionKind::Presentation;
        Request.Source = Source;
        Request.Target = Target;
        Request.SlidesPerPage = SlidesPerPage_;
        Request.TextLayer = !NoTextLayer_;
        return Request;
    }

    void PrepareContext(ConversionContext& Context) const override {
        const WatermarkControls Controls = ToWatermarkControls(Watermark_);
        Context.WatermarkSource = [Controls] { return Controls; };
    }

    bool UsesOffice() const override { return true; }

private:
    int SlidesPerPage_ = 1; // as the window starts
    bool NoTextLayer_ = false;
    WatermarkOptions Watermark_;
};

} // namespace

std::unique_ptr<FileCommand> MakePptCommand() {
    return std::make_unique<PptCommand>();
}

} // namespace vellora::cli
