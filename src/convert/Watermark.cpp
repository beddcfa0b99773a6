// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Watermark.h"

#include <cstdlib>
#include <string_view>

#include "pdf/Utf8Text.h"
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

// "U+4E2D" for a character.
std::string CodePointName(char32_t C) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Hex;
    for (int Shift = 20; Shift >= 0; Shift -= 4)
        if (const unsigned Digit = (C >> Shift) & 0xF; Digit != 0 || !Hex.empty() || Shift < 16) Hex += Digits[Digit];
    return "U+" + Hex;
}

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

std::string MissingCharactersNotice(std::u32string_view Missing) {
    std::string List;
    for (char32_t C : Missing) {
        if (!List.empty()) List += ", ";
        // A control character would break the line it is shown on: its number alone.
        const bool Control = C < 0x20 || (C >= 0x7F && C <= 0x9F);
        if (!Control) List += "\"" + EncodeUtf8(std::u32string(1, C)) + "\" ";
        List += "(" + CodePointName(C) + ")";
    }
    return "No installed font has the watermark's " + std::string(Missing.size() == 1 ? "character " : "characters ") +
           List + "; the watermark is drawn without " + (Missing.size() == 1 ? "it." : "them.");
}

std::u32string DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings, IStrokeColorSource& Colors) {
    if (IsBlank(Settings.WatermarkText)) return {};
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
    return Page.UnicodeTextOut(Page.Width() / 2.0L - Offset, Page.Height() / 2.0L - std::abs(Offset),
                               Settings.WatermarkAngle, Settings.WatermarkText);
}

std::u32string DrawWatermark(TPDFPage& Page, const WatermarkSettings& Settings) {
    static RandomStrokeColors Colors;
    return DrawWatermark(Page, Settings, Colors);
}

void StampWatermark(TPDFPage& Page, const ConversionOptions& Options, const ConversionContext& Context) {
    const WatermarkSettings Settings = ReadWatermarkSettings(Options.WatermarkSource());
    const std::u32string Missing =
        Context.StrokeColors ? DrawWatermark(Page, Settings, *Context.StrokeColors) : DrawWatermark(Page, Settings);
    // The page's document remembers what it has met, so each conversion tells once.
    if (!Missing.empty() && Context.Prompt) Context.Prompt->ShowInformation(MissingCharactersNotice(Missing));
}

} // namespace vellora
