#include "convert/Watermark.h"

#include <cstdlib>
#include <string_view>

#include "pdf/WinAnsi.h"
#include "platform/system/SourceDateEpoch.h"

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

// The text arrives as UTF-8 (as typed); page text is Windows-1252. Characters the
// code page lacks, and malformed bytes, become '?'.
std::string ToWinAnsi(std::string_view Utf8) {
    std::string Out;
    std::size_t I = 0;
    while (I < Utf8.size()) {
        const unsigned char Lead = static_cast<unsigned char>(Utf8[I]);
        int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 6 ? 2 : (Lead >> 4) == 14 ? 3 : (Lead >> 3) == 30 ? 4 : 0;
        std::uint32_t Code = Length == 1 ? Lead : Length == 2 ? Lead & 0x1F : Length == 3 ? Lead & 0x0F : Lead & 0x07;
        bool Valid = Length > 0 && I + Length <= Utf8.size();
        for (int K = 1; Valid && K < Length; ++K) {
            const unsigned char Next = static_cast<unsigned char>(Utf8[I + K]);
            if ((Next >> 6) != 2) Valid = false;
            Code = (Code << 6) | (Next & 0x3F);
        }
        if (!Valid) {
            Out += '?';
            ++I;
            continue;
        }
        I += Length;
        const std::uint8_t Byte = Code < 0x80      ? static_cast<std::uint8_t>(Code)
                                  : Code <= 0xFFFF ? UnicodeToWinAnsi(static_cast<std::uint16_t>(Code))
                                                   : 0;
        Out += Byte ? static_cast<char>(Byte) : '?';
    }
    return Out;
}

} // namespace

namespace {

// A pinned moment asks for reproducible output: the same colours on every run.
unsigned StrokeSeed() {
    if (const auto Pinned = SourceDateEpoch()) return static_cast<unsigned>(*Pinned);
    return std::random_device{}();
}

} // namespace

RandomStrokeColors::RandomStrokeColors() : Generator_(StrokeSeed()) {}

int RandomStrokeColors::NextComponent() {
    return Component_(Generator_);
}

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
    Page.TextOut(Page.Width() / 2.0L - Offset, Page.Height() / 2.0L - std::abs(Offset), Settings.WatermarkAngle,
                 ToWinAnsi(Settings.WatermarkText));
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
