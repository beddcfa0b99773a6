// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "platform/office/OfficeBridge.h"

namespace vellora {

// What the export of a presentation hands to the layout: each converted slide's
// picture file, in slide order, and each one's words when they were asked for.
struct ExportedSlides {
    std::vector<std::string> Files;
    std::vector<PageWords> Words; // Words[I] belongs to Files[I]; empty without the text layer
    std::vector<int> Numbers;     // Numbers[I]: the slide (1-based) whose picture Files[I] is
    // The deck's links (page I for slide I) and bookmarks; empty without them.
    DocumentNavigation Navigation;
};

// Renders a presentation's slides through the office: every slide converted (the
// hidden ones only when asked for) becomes the JPEG file WorkFolder + "ppt" +
// number + ".jpg", numbered from 1 in the order converted, as large as a W x H
// cell allows at the slide's own proportions.
class TmyPowerPoint {
public:
    // Uses Context.Office and Context.WorkFolder (an existing private folder), which
    // must be set, and shows the export's progress through Progress. A long deck
    // shares its pictures with Context.SecondOffice when that is set
    // (SharedSlideExport.h); the words and links come from Context.Office alone.
    TmyPowerPoint(ConversionContext& Context, ProgressScope& Progress);
    ~TmyPowerPoint();
    TmyPowerPoint(const TmyPowerPoint&) = delete;
    TmyPowerPoint& operator=(const TmyPowerPoint&) = delete;

    // Opens FileName read-only, starts the progress at twice the number of slides
    // converted (WithHidden, the hidden ones too), writes one file per slide with
    // one step each, and closes the presentation. Returns the files written and,
    // WithWords, every converted slide's words, WithLinks the deck's links and
    // bookmarks.
    ExportedSlides ExportSlides(const std::string& FileName, int W, int H, bool WithWords, bool WithLinks = false,
                                bool WithHidden = false);

private:
    ConversionContext& Context_;
    ProgressScope& Progress_;
    std::unique_ptr<IPresentation> Presentation_;
};

// The path of slide file Number (1-based) in WorkFolder.
std::string SlideFilePath(const std::string& WorkFolder, int Number);

// Lays the exported slides onto landscape A4 pages, Options.SlidesPerPage to a page,
// each centred in its W x H cell at its own proportions,
// each page stamped with the watermark after its slides, deleting each file once
// placed; one step of Progress per slide, and Progress ended at the end (its scope
// ends it after a failure). A failure abandons the target, so no half-written file
// is left behind. The slides' words, when there are any, are written invisibly over
// each slide's picture.
void BuildSlidesPDF(const std::string& TargetPath, const ExportedSlides& Slides, int W, int H,
                    const ConversionOptions& Options, ConversionContext& Context, ProgressScope& Progress);

// The whole conversion as the Convert command runs it: picture size, export, layout.
void ConvertPresentation(const std::string& Source, const std::string& TargetPath, const ConversionOptions& Options,
                         ConversionContext& Context);

} // namespace vellora
