// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>

#include <gtest/gtest.h>

#include "convert/WatermarkSettings.h"

namespace vellora {
namespace {

TEST(ReadWatermarkSettingsTest, PositionPicksTheOffsetsSign) {
    struct Case {
        int Position, Offset, Expected;
    };
    const Case Cases[] = {
        {0, 50, 50},   // aboveleft: left and up
        {1, 50, 0},    // centered: the offset field has no effect
        {2, 50, -50},  // right upper
        {-1, 50, -50}, // nothing selected counts as right upper
        {0, -30, -30}, // a negative offset swaps left and right
        {2, -30, 30},
        {2, INT_MIN, INT_MAX}, // the lowest offset has no opposite: the nearest one
        {0, INT_MIN, INT_MIN},
    };
    for (const Case& C : Cases) {
        WatermarkControls Controls;
        Controls.PositionIndex = C.Position;
        Controls.Offset = C.Offset;
        EXPECT_EQ(ReadWatermarkSettings(Controls).WatermarkOffset, C.Expected)
            << "position " << C.Position << " offset " << C.Offset;
    }
}

TEST(ReadWatermarkSettingsTest, CopiesTextFontAndAngleAsTheyAre) {
    WatermarkControls Controls;
    Controls.Text = "  x  ";
    Controls.Angle = 360;
    Controls.Font = {"DejaVu Sans", 24, 0x0000FF, false, true};
    const WatermarkSettings Settings = ReadWatermarkSettings(Controls);
    EXPECT_EQ(Settings.WatermarkText, "  x  ");
    EXPECT_EQ(Settings.WatermarkAngle, 360);
    EXPECT_EQ(Settings.Font.Name, "DejaVu Sans");
    EXPECT_EQ(Settings.Font.Size, 24);
    EXPECT_EQ(Settings.Font.Color, 0x0000FFu);
    EXPECT_TRUE(Settings.Font.Italic);
    for (int Angle : {-5, INT_MIN}) {
        Controls.Angle = Angle;
        EXPECT_EQ(ReadWatermarkSettings(Controls).WatermarkAngle, 0);
    }
    Controls.Angle = 720;
    EXPECT_EQ(ReadWatermarkSettings(Controls).WatermarkAngle, 360);
}

} // namespace
} // namespace vellora
