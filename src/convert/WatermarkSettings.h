// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vellora {

// The watermark font: its name, size in points, colour and style. The colour is a
// colour number with red in the low byte, green in the second and blue in the third.
struct WatermarkFont {
    std::string Name = "Arial";
    double Size = 8;
    std::uint32_t Color = 0;
    bool Bold = false;
    bool Italic = false;
};

// What the watermark dialog's controls (or the command line's flags) hold.
struct WatermarkControls {
    std::string Text;      // edtText
    int PositionIndex = 1; // RadioGroup1: 0 aboveleft, 1 centered, 2 right upper, -1 none
    int Offset = 0;        // Seoffset
    int Angle = 0;         // SeAngle, 0..360
    WatermarkFont Font;    // the font of BitBtn1
};

// The values captured for one stamp.
struct WatermarkSettings {
    std::string WatermarkText;
    WatermarkFont Font;
    int WatermarkAngle = 0;
    int WatermarkOffset = 0;
};

WatermarkSettings ReadWatermarkSettings(const WatermarkControls& Controls);

} // namespace vellora
