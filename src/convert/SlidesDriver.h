#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/ConversionContext.h"
#include "platform/office/OfficeBridge.h"

namespace vellora {

// Renders a presentation's slides through the office: every slide becomes the JPEG
// file WorkFolder + "ppt" + number + ".jpg" of W x H pixels.
class TmyPowerPoint {
public:
    // Uses Context.Office and Context.WorkFolder (an existing private folder), which
    // must be set, and shows the export's progress through Progress.
    TmyPowerPoint(ConversionContext& Context, ProgressScope& Progress);
    ~TmyPowerPoint();
    TmyPowerPoint(const TmyPowerPoint&) = delete;
    TmyPowerPoint& operator=(const TmyPowerPoint&) = delete;

    // Opens FileName read-only, starts the progress at twice the slide count, writes
    // one file per slide with one step each, and closes the presentation.
    // With Context.TextLayer, also keeps every slide's words for BuildSlidesPDF.
    void ExportSlides(const std::string& FileName, int W, int H);
    // The words of each slide in order, as ExportSlides kept them (none without the layer).
    const std::vector<PageWords>& Words() const { return Words_; }
    // The deck's links and bookmarks, kept with Context.Links (none without).
    const DocumentNavigation& Navigation() const { return Navigation_; }

private:
    ConversionContext& Context_;
    ProgressScope& Progress_;
    std::unique_ptr<IPresentation> Presentation_;
    std::vector<PageWords> Words_;
    DocumentNavigation Navigation_;
};

// The path of slide file Number (1-based) in WorkFolder.
std::string SlideFilePath(const std::string& WorkFolder, int Number);

// Lays the slide files of Context.WorkFolder onto landscape A4 pages, N to a page,
// each page stamped with the watermark after its slides, deleting each file once
// placed; one step of Progress per slide, and Progress ended at the end (its scope
// ends it after a failure). A failure abandons the target, so no half-written file
// is left behind. Words, when given, holds the words of slide I at I - 1, written
// invisibly over each slide's picture; Navigation, when given, the deck's links
// (page I for slide I) and bookmarks, put over the pictures.
void BuildSlidesPDF(const std::string& TargetPath, int N, int W, int H, ConversionContext& Context,
                    ProgressScope& Progress, const std::vector<PageWords>& Words = {},
                    const DocumentNavigation& Navigation = {});

// The whole conversion as the Convert command runs it: picture size, export, layout.
void ConvertPresentation(const std::string& Source, const std::string& TargetPath, int N, ConversionContext& Context);

} // namespace vellora
