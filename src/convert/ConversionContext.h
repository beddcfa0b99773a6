#pragma once

#include <functional>
#include <optional>
#include <string>

#include "convert/Progress.h"
#include "convert/Prompt.h"
#include "convert/WatermarkSettings.h"
#include "convert/WordGuard.h"
#include "platform/office/OfficeBridge.h"
#include "platform/system/PartialFile.h"

namespace vellora {

class IStrokeColorSource;

// The process-wide values the drivers read, held in one object handed to them
// instead of in globals. The window fills it from its controls, the command line
// from its flags, tests directly.
//
// The window fills it on its GUI thread, runs CheckConversion there, then gives a
// copy to its worker thread for PerformConversion: from then on every member is
// used on the worker only, so none may reach a widget (see WatermarkSource).
struct ConversionContext {
    // Private per-user folder for intermediate pictures; ends with '/'.
    std::string WorkFolder;
    bool OpenAfterConversion = false;
    int ExportQuality = 100;
    // Whether Word pages and slides carry their words as invisible text over their
    // pictures, so that the PDF can be searched, selected and read aloud.
    bool TextLayer = true;
    // Whether the document's links and bookmarks (the office's outline) are kept.
    bool Links = true;
    // Written as the Author of picture and presentation PDFs.
    std::string DocumentAuthor = "Vellora Converter User";
    // Written as the Author of Word PDFs when set; unset, they keep the writer's default.
    std::optional<std::string> WordDocumentAuthor;
    // Read anew for every stamp, so changes made while converting take effect. Called
    // on the converting thread: the window's returns a copy of the dialog's values
    // that the dialog keeps current under a lock, never the widgets themselves.
    std::function<WatermarkControls()> WatermarkSource = [] { return WatermarkControls{}; };
    IProgress* Progress = nullptr;
    IPrompt* Prompt = nullptr;
    // The office suite, started on first use and kept for a whole batch; not owned.
    IOfficeBridge* Office = nullptr;
    // Outline colours of the watermark stamps; null means pseudo-random ones.
    IStrokeColorSource* StrokeColors = nullptr;
    // How the Word guard finds and ends Word; tests put stand-ins here.
    WordProcessOps WordProcesses = SystemWordProcessOps();
    // Set by CheckConversion: the file at the target that the user agreed to replace,
    // unset when there was none. The new PDF replaces only that file; anything else
    // found at the target when it is put in place is left there and fails the run.
    std::optional<FileIdentity> AgreedReplacement;
    // Called just before the new PDF is put in place; tests plant files here.
    std::function<void()> BeforeTargetPlaced;
};

} // namespace vellora
