// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "convert/ConversionContext.h"
#include "convert/ConversionOptions.h"
#include "convert/WordDriver.h"

namespace vellora {

// One conversion, as both front ends run it: the window when Convert is pressed, the
// command line for every file of a batch. Neither repeats a step of it.

enum class ConversionKind { Picture, Presentation, WordDocument };

// One conversion as a value: which kind, from which file to which, and what the user
// chose for it. The services it runs with travel beside it in ConversionContext.
struct ConversionRequest {
    ConversionKind Kind = ConversionKind::Picture;
    std::string Source;
    std::string Target;
    ConversionOptions Options;
};

enum class ConversionStatus {
    Ready,       // CheckConversion only: the conversion may go ahead
    Converted,   // the target holds the new PDF
    Declined,    // the user kept the existing target; nothing was done
    WordRunning, // Word runs and was not to be ended; nothing was done
    Failed,      // Message says why, naming the file
};

struct ConversionOutcome {
    ConversionStatus Status = ConversionStatus::Failed;
    std::string Message;
    int Pages = 0; // pages of the PDF made, when Converted
};

// The first half, on the thread that may ask the user: the Word guard (Word
// documents) and the input check with its question. Ready when the conversion may
// go ahead; otherwise the final outcome. Context.Prompt must be set.
ConversionOutcome CheckConversion(const ConversionRequest& Request, ConversionContext& Context);

// The second half, on any thread, after CheckConversion said Ready: the private
// working folder (emptied before and after), the driver of the request's kind, and
// on failure the removal of what this run wrote. Context.Office must be set for
// presentations and Word documents.
ConversionOutcome PerformConversion(const ConversionRequest& Request, ConversionContext& Context);

// Both halves, one after the other.
ConversionOutcome RunConversion(const ConversionRequest& Request, ConversionContext& Context);

} // namespace vellora
