// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/Progress.h"
#include "convert/Prompt.h"
#include "convert/WordGuard.h"
#include "pdf/PdfDocInfo.h"
#include "platform/office/OfficeBridge.h"
#include "platform/system/PartialFile.h"

namespace vellora {

class IStrokeColorSource;

// The services a conversion runs with, handed to the drivers beside the request:
// where it works, whom it asks, where its progress goes, the office. It holds no
// choice of the user's; those travel in ConversionRequest's options.
//
// The window fills it on its GUI thread, runs CheckConversion there, then gives a
// copy to its worker thread for PerformConversion: from then on every member is
// used on the worker only, so none may reach a widget.
struct ConversionContext {
    // Private per-user folder for intermediate pictures; ends with '/'.
    std::string WorkFolder;
    // The working folders of conversions running beside this one (the other workers
    // of a batch): emptied as WorkFolder is, so no PDF may go into them either.
    std::vector<std::string> OtherWorkFolders;
    IProgress* Progress = nullptr;
    IPrompt* Prompt = nullptr;
    // The office suite, started on first use and kept for a whole batch; not owned.
    IOfficeBridge* Office = nullptr;
    // A second office that makes half the slide pictures of a long deck while Office
    // makes the other half, started on the first such deck; not owned. Unset, one
    // office does all the work.
    IOfficeBridge* SecondOffice = nullptr;
    // Threads that picture a Word document's pages; 0: one a usable core, at least
    // two. A batch converting several documents at once shares the cores out.
    int PageWorkers = 0;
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
    // Set by PerformConversion for its run: where the document records the number of
    // pages of the PDF it puts in place.
    int* PagesPlaced = nullptr;
    // The desktop's "open" for a finished PDF (ShellOpen's result codes); empty means
    // the system's.
    std::function<int(const std::string& FileName, const std::string& Verb)> Opener;
    // The time stamped into the PDFs; empty means ConversionTime (DocumentSetup.h).
    std::function<TPDFDateTime()> Clock;
};

} // namespace vellora
