// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Text.h"

namespace vellora {

// Two text helpers that share no state: one upper-cases a to z only, so the bytes of UTF-8
// sequences pass unchanged, and the other encodes code points.
std::string UpperAscii(std::string Text) {
    for (char& C : Text)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return Text;
}

std::string EncodeUtf8(std::u32string_view Text) {
    std::string Out;
    for (char32_t C : Text) {
        // Done before the length is chosen, so a lone surrogate comes out as EF BF BD.
        if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) C = 0xFFFD;
        if (C < 0x80) {
            Out += static_cast<char>(C);
        } else if (C < 0x800) {
            // U+00E9: 0xE9 >> 6 is 3, giving C3; the low six bits, 0x29, give A9.
            Out += static_cast<char>(0xC0 | (C >> 6));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            Out += static_cast<char>(0xE0 | (C >> 12));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | (C >> 18));
            Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (C & 0x3F));
        }
    }
    return Out;
}

} // namespace vellora
