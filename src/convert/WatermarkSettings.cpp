// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WatermarkSettings.h"

#include <algorithm>
#include <climits>

namespace vellora {

WatermarkSettings ReadWatermarkSettings(const WatermarkControls& Controls) {
    WatermarkSettings Settings;
    Settings.WatermarkText = Controls.Text;
    Settings.Font = Controls.Font;
    // The angle control never holds a value outside 0..360.
    Settings.WatermarkAngle = std::clamp(Controls.Angle, 0, 360);
    switch (Controls.PositionIndex) {
    case 1: // centered: the offset field has no effect
        Settings.WatermarkOffset = 0;
        break;
    case 0: // aboveleft
        Settings.WatermarkOffset = Controls.Offset;
        break;
    default: // right upper, or nothing selected
        // The offset may come from a settings file; the lowest int has no opposite.
        Settings.WatermarkOffset = Controls.Offset == INT_MIN ? INT_MAX : -Controls.Offset;
        break;
    }
    return Settings;
}

} // namespace vellora
