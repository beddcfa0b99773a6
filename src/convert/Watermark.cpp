#include "convert/Watermark.h"

#include <cstdlib>
#include <string_view>

namespace vellora {
namespace {

constexpr std::uint8_t BoldStyle = 1;
constexpr int FillThenStroke = 2;

// Blanks and control characters, as trimming sees them.
bool IsBlank(std::string_view Text) {
    for (char C : Text)
        if (static_cast<unsigned char>(C) > ' ') return false;
    return true;
}

} // namespace

RandomStrokeColors::RandomStrokeColors() : Generator_(std::random_device{}()) {}

int RandomStrokeColors::NextComponent() { return Component_(Generator_); }

void DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings, IStrokeColorSource& Colors) {
    if (IsBlank(Settings.WatermarkText)) return;
    const std::uint32_t Color = Settings.Font.Color;
    Page.SetFont(Settings.Font.Name, BoldStyle, Settings.Font.Size);
    Page.SetTextRenderMode(FillThenStroke);
    Page.SetFillColor((Color & 0xFF) / 256.0L, ((Color >> 8) & 0xFF) / 256.0L, ((Color >> 16) & 0xFF) / 256.0L);
    const int R = Colors.NextComponent();
    const int G = Colors.NextComponent();
    const int B = Colors.NextComponent();
    Page.SetStrokeColor(R / 256.0L, G / 256.0L, B / 256.0L);
    // Y grows downward, so any offset moves the text up; its sign picks left or right.
    const long double Offset = Settings.WatermarkOffset;
    Page.TextOut(Page.Width() / 2.0L - Offset, Page.Height() / 2.0L - std::abs(Offset),
                 Settings.WatermarkAngle, Settings.WatermarkText);
}

void DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings) {
    static RandomStrokeColors Colors;
    DrawWatermark(Page, Settings, Colors);
}

void StampWatermark(TPDFPage& Page, const ConversionContext& Context) {
    const WatermarkSettings Settings = ReadWatermarkSettings(Context.WatermarkSource());
    if (Context.StrokeColors)
        DrawWatermark(Page, Settings, *Context.StrokeColors);
    else
        DrawWatermark(Page, Settings);
}

} // namespace vellora
