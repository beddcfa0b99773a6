#include <unistd.h>

#include <iostream>
#include <memory>

#include "cli/FileCommand.h"
#include "cli/TerminalProgress.h"
#include "cli/WatermarkOptions.h"
#include "convert/InputChecks.h"
#include "convert/SlidesDriver.h"
#include "platform/office/LibreOfficeBridge.h"

namespace vellora::cli {
namespace {

// vellora-convert ppt: presentations to PDF, N slides to a landscape A4 page. One
// office serves every file of the run and ends with it.
class PptCommand final : public FileCommand {
public:
    std::string Name() const override { return "ppt"; }
    std::string Description() const override {
        return "Convert PowerPoint presentations, 1, 2, 3, 4, 6 or 9 slides to a landscape A4 page";
    }
    std::string SourceDescription() const override { return "PowerPoint presentations (.ppt)"; }

    void AddOptions(CLI::App& Sub) override {
        Sub.add_option("--slides-per-page", SlidesPerPage_, "Slides on each page")
            ->capture_default_str()
            ->check(CLI::IsMember({1, 2, 3, 4, 6, 9}));
        AddWatermarkOptions(Sub, Watermark_);
    }

    bool Validate(const std::string& Source, const std::string& Target, IPrompt& Prompt) override {
        return ValidatePPTInput(Source, Target, Prompt);
    }

    void Convert(const std::string& Source, const std::string& Target, ConversionContext& Context) override {
        if (!Office_) Office_ = std::make_unique<LibreOfficeBridge>(OfficeOptionsFromEnvironment());
        Context.Office = Office_.get();
        const WatermarkControls Controls = ToWatermarkControls(Watermark_);
        Context.WatermarkSource = [Controls] { return Controls; };
        Context.Progress = &Progress_;
        ConvertPresentation(Source, Target, SlidesPerPage_, Context);
    }

private:
    int SlidesPerPage_ = 4;
    WatermarkOptions Watermark_;
    TerminalProgress Progress_{std::cerr, ::isatty(STDERR_FILENO) == 1};
    std::unique_ptr<LibreOfficeBridge> Office_;
};

} // namespace

std::unique_ptr<FileCommand> MakePptCommand() {
    return std::make_unique<PptCommand>();
}

} // namespace vellora::cli
