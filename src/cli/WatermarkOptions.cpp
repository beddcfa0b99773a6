// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/WatermarkOptions.h"

#include <map>
#include <stdexcept>

namespace vellora::cli {
namespace {

// The dialog's three positions, by the index its radio group gives them.
const std::map<std::string, int> Positions = {{"aboveleft", 0}, {"centered", 1}, {"rightupper", 2}};

// Gives 0 to 15, or -1 for any other character, so that a bad digit cannot pass for a zero.
int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// "#RRGGBB" as a colour number: red in the low byte, then green, then blue.
std::uint32_t ParseColor(const std::string& Text) {
    // The exact length is what makes the fixed indices 1 to 6 below valid. The exception carries
    // no text because the --watermark-color check catches it and words its own message.
    if (Text.size() != 7 || Text[0] != '#') throw std::invalid_argument("");
    std::uint32_t Color = 0;
    for (int Channel = 0; Channel < 3; ++Channel) {
        // Each channel takes two digits after the '#': channel 1, green, reads Text[3] and
        // Text[4].
        const int High = HexDigit(Text[1 + 2 * Channel]);
        const int Low = HexDigit(Text[2 + 2 * Channel]);
        if (High < 0 || Low < 0) throw std::invalid_argument("");
        // For "#FF8000" red adds 255, green adds 128 << 8 = 32768 and blue adds 0, which makes
        // 33023 (0x0080FF).
        Color |= static_cast<std::uint32_t>(High * 16 + Low) << (8 * Channel);
    }
    return Color;
}

} // namespace

// CLI11 keeps references to the fields of Options and writes to them while parsing, so Options
// must outlive the parse. The defaults shown in the help are the values the fields hold at the
// time of this call.
void AddWatermarkOptions(CLI::App& Sub, WatermarkOptions& Options) {
    auto* Group = Sub.add_option_group("Watermark", "The text stamped on every page");
    Group->add_option("--watermark", Options.Text, "Watermark text (none when empty or blank)");
    Group->add_option("--watermark-font", Options.Font, "Font family of the watermark")
        ->capture_default_str()
        ->check(
            [](const std::string& Name) { return Name.empty() ? std::string("font name is empty") : std::string(); });
    Group->add_option("--watermark-size", Options.Size, "Font size in points")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 1000.0));
    Group->add_option("--watermark-color", Options.Color, "Fill colour as #RRGGBB")
        ->capture_default_str()
        ->check([](const std::string& Text) {
            try {
                // Only whether this throws matters; the number is dropped, and ToWatermarkControls
                // parses the text again.
                ParseColor(Text);
                // To CLI11 an empty string from a check means the value is accepted, and anything
                // else is the error shown.
                return std::string();
            } catch (const std::invalid_argument&) {
                return "colour must be #RRGGBB, not '" + Text + "'";
            }
        });
    Group->add_flag("--watermark-bold", Options.Bold, "Bold face (the stamp is always drawn bold)");
    Group->add_flag("--watermark-italic", Options.Italic, "Italic face");
    Group->add_option("--watermark-angle", Options.Angle, "Angle in degrees, counter-clockwise")
        ->capture_default_str()
        ->check(CLI::Range(0, 360));
    // These names must stay the same as the keys of Positions: one accepted here but absent there
    // would make ToWatermarkControls throw.
    Group->add_option("--watermark-position", Options.Position, "Where the offset moves the text from the centre")
        ->capture_default_str()
        ->check(CLI::IsMember({"aboveleft", "centered", "rightupper"}));
    Group
        ->add_option("--watermark-offset", Options.Offset,
                     "Distance from the centre in points (left/right by position, always up)")
        ->capture_default_str()
        ->check(CLI::Range(-100000, 100000));
}

// Expects values that passed the checks above, or the defaults, which satisfy them. With others,
// ParseColor throws std::invalid_argument for the colour and Positions.at throws std::out_of_range
// for the position.
WatermarkControls ToWatermarkControls(const WatermarkOptions& Options) {
    WatermarkControls Controls;
    Controls.Text = Options.Text;
    Controls.Font.Name = Options.Font;
    Controls.Font.Size = Options.Size;
    Controls.Font.Color = ParseColor(Options.Color);
    Controls.Font.Bold = Options.Bold;
    Controls.Font.Italic = Options.Italic;
    Controls.Angle = Options.Angle;
    Controls.PositionIndex = Positions.at(Options.Position);
    Controls.Offset = Options.Offset;
    return Controls;
}

} // namespace vellora::cli
