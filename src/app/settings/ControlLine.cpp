// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/ControlLine.h"

#include <charconv>

namespace vellora {

namespace {

// Converts between the text of a saved control and its parts, in both directions. A control line
// is joined with commas and split at the first two, so the value comes through whole. A combo box
// packs its index and items into one such value; parsing first turns the marks back into real line
// breaks, then takes off the index and cuts the rest into items.
constexpr char LineBreak[] = "\r\n";
constexpr char BreakMark[] = "<Br>";

bool IsBreakMark(const std::string& Text, std::size_t At) {
    if (At + 4 > Text.size()) return false;
    for (std::size_t I = 0; I < 4; ++I) {
        char C = Text[At + I];
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
        if (C != "<br>"[I]) return false;
    }
    return true;
}

// The lines of Text as a string list takes them: CR, LF and CR LF each end a line,
// and a break at the very end starts no empty line.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Start;
        while (End < Text.size() && Text[End] != '\r' && Text[End] != '\n') ++End;
        Lines.push_back(Text.substr(Start, End - Start));
        // CR and LF are tested in turn, so CR LF counts as one break while LF CR counts as two.
        if (End < Text.size() && Text[End] == '\r') ++End;
        if (End < Text.size() && Text[End] == '\n') ++End;
        Start = End;
    }
    return Lines;
}

} // namespace

std::string FormatControlLine(const ControlLine& Line) {
    return Line.Control + "," + Line.Property + "," + Line.Value;
}

std::optional<ControlLine> SplitControlLine(const std::string& Line) {
    const auto First = Line.find(',');
    if (First == std::string::npos) return std::nullopt;
    const auto Second = Line.find(',', First + 1);
    if (Second == std::string::npos) return std::nullopt;
    return ControlLine{Line.substr(0, First), Line.substr(First + 1, Second - First - 1), Line.substr(Second + 1)};
}

std::string FormatComboItems(const ComboItems& Combo) {
    std::string Value = std::to_string(Combo.ItemIndex) + "^";
    // The last item gets a mark too, so an empty one at the end survives: "a" and "" give
    // "0^a<Br><Br>", which reads back as two items.
    for (const auto& Item : Combo.Items) Value += Item + BreakMark;
    return Value;
}

ComboItems ParseComboItems(const std::string& Value) {
    std::string Text;
    for (std::size_t I = 0; I < Value.size();) {
        if (IsBreakMark(Value, I)) {
            Text += LineBreak;
            I += 4;
        } else {
            Text += Value[I++];
        }
    }
    ComboItems Combo;
    const auto Caret = Text.find('^');
    if (Caret != std::string::npos) {
        // "3^a<Br>b<Br>" gives index 3 with items a and b, and "x^a" gives index 0 with item a.
        Combo.ItemIndex = ParseInteger(Text.substr(0, Caret)).value_or(0);
        Text.erase(0, Caret + 1);
    }
    Combo.Items = SplitLines(Text);
    return Combo;
}

std::optional<int> ParseInteger(const std::string& Text) {
    const char* Begin = Text.data();
    const char* End = Begin + Text.size();
    // std::from_chars takes a minus but no plus, so the plus is stepped over here. The check after
    // it keeps "+-5" from being read as -5.
    if (Begin != End && *Begin == '+') {
        ++Begin;
        if (Begin != End && *Begin == '-') return std::nullopt;
    }
    int Value = 0;
    const auto [Stop, Error] = std::from_chars(Begin, End, Value);
    // std::from_chars stops at the first character it cannot use and reports success for what it
    // read, so "12x" is refused only because Stop falls short of End.
    if (Error != std::errc() || Stop != End || Begin == End) return std::nullopt;
    return Value;
}

} // namespace vellora
