// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellora {

// One saved control: "name,property,value". Only the first two commas split, so a
// value may hold more.
struct ControlLine {
    std::string Control;
    std::string Property;
    std::string Value;
};

std::string FormatControlLine(const ControlLine& Line);
// Empty for a line with fewer than two commas (such a line is ignored).
std::optional<ControlLine> SplitControlLine(const std::string& Line);

// A combo box's value: its item index, "^", then every item followed by a line
// break, each line break written as "<Br>" (0^1<Br>2<Br>3<Br>).
struct ComboItems {
    int ItemIndex = 0;
    std::vector<std::string> Items;
};
std::string FormatComboItems(const ComboItems& Combo);
// "<Br>" in any case is a line break; without "^" the index is 0 and the whole value
// is the items; an index that is not a number is 0.
ComboItems ParseComboItems(const std::string& Value);

// A whole decimal number with an optional sign and no other characters, within int.
std::optional<int> ParseInteger(const std::string& Text);

} // namespace vellora
