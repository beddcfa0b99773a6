// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace vellora {

// One word as the office laid it out: UTF-8 text and its box in points, measured
// from the top-left corner of its page.
struct TextWord {
    std::string Text;
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    // Whether a space follows the word in the text.
    bool SpaceAfter = false;
};

// The words of one page or slide in reading order, with that page's size in
// points, so that a caller can map the boxes onto a picture of the page. Empty
// (no words, no size) when the office gives no text for it.
struct PageWords {
    double PageWidth = 0;
    double PageHeight = 0;
    std::vector<TextWord> Words;
};

} // namespace vellora
