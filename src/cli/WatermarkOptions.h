// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "convert/WatermarkSettings.h"

namespace vellora::cli {

// The watermark flags the presentation and Word commands share, as typed.
struct WatermarkOptions {
    std::string Text;
    std::string Font = "Arial";
    double Size = 8;
    std::string Color = "#000000";
    bool Bold = false;
    bool Italic = false;
    int Angle = 0;
    std::string Position = "centered";
    int Offset = 0;
};

// Adds --watermark, --watermark-font, --watermark-size, --watermark-color,
// --watermark-bold, --watermark-italic, --watermark-angle, --watermark-position
// and --watermark-offset to Subcommand, each checked as it is parsed.
void AddWatermarkOptions(CLI::App& Subcommand, WatermarkOptions& Options);

// What the watermark dialog's controls would hold for these flags.
WatermarkControls ToWatermarkControls(const WatermarkOptions& Options);

} // namespace vellora::cli
