#include "convert/WatermarkSettings.h"

#include <algorithm>

namespace vellora {

WatermarkSettings ReadWatermarkSettings(const WatermarkControls& Controls) {
    WatermarkSettings Settings;
    Settings.WatermarkText = Controls.Text;
    Settings.Font = Controls.Font;
    // The angle control never holds a value outside 0..360.
    Settings.WatermarkAngle = std::clamp(Controls.Angle, 0, 360);
    switch (Controls.PositionIndex) {
    case 1:  // centered: the offset field has no effect
        Settings.WatermarkOffset = 0;
        break;
    case 0:  // aboveleft
        Settings.WatermarkOffset = Controls.Offset;
        break;
    default:  // right upper, or nothing selected
        Settings.WatermarkOffset = -Controls.Offset;
        break;
    }
    return Settings;
}

} // namespace vellora
