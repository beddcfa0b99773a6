// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/Utf8Text.h"

#include "pdf/WinAnsi.h"

namespace vellora {

namespace {

// A result of 0 means either U+0000 or no such byte, so callers must look at C itself to tell them
// apart.
std::uint8_t WinAnsiByte(char32_t C) {
    if (C < 0x80) return static_cast<std::uint8_t>(C);
    return C <= 0xFFFF ? UnicodeToWinAnsi(static_cast<std::uint16_t>(C)) : 0;
}

} // namespace

std::u32string DecodeUtf8(std::string_view Text) {
    std::u32string Out;
    Out.reserve(Text.size());
    std::size_t I = 0;
    while (I < Text.size()) {
        const unsigned char Lead = static_cast<unsigned char>(Text[I]);
        // The top bits of the lead byte give the sequence length. Continuation bytes and those
        // from 0xF8 up give 0.
        const std::size_t Length = Lead < 0x80           ? 1
                                   : (Lead >> 5) == 0x06 ? 2
                                   : (Lead >> 4) == 0x0E ? 3
                                   : (Lead >> 3) == 0x1E ? 4
                                                         : 0;
        char32_t Code = Length == 1 ? Lead : Length == 2 ? Lead & 0x1F : Length == 3 ? Lead & 0x0F : Lead & 0x07;
        // Checked before any further byte is read, so a sequence cut off by the end of Text is
        // never followed past it.
        bool Valid = Length > 0 && Length <= Text.size() - I;
        for (std::size_t K = 1; Valid && K < Length; ++K) {
            const unsigned char Next = static_cast<unsigned char>(Text[I + K]);
            Valid = (Next >> 6) == 2;
            // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            Code = (Code << 6) | (Next & 0x3F);
        }
        if (!Valid) {
            Out += U'?';
            // Only one byte is skipped, so E2 41 gives '?' and then 'A'.
            ++I;
            continue;
        }
        // The shortest form only, and no surrogates: anything else could smuggle a
        // character past a check made on the bytes. The whole sequence gives one '?'.
        static constexpr char32_t Lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, and becomes '?'.
        const bool Character = Code >= Lowest[Length] && Code <= 0x10FFFF && (Code < 0xD800 || Code > 0xDFFF);
        Out += Character ? Code : U'?';
        I += Length;
    }
    return Out;
}

bool FitsWinAnsi(std::u32string_view Text) {
    for (char32_t C : Text)
        if (C != 0 && WinAnsiByte(C) == 0) return false;
    return true;
}

std::string ToWinAnsi(std::u32string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    for (char32_t C : Text) {
        const std::uint8_t Byte = WinAnsiByte(C);
        // A real U+0000 is kept as a zero byte.
        Out += C == 0 || Byte != 0 ? static_cast<char>(Byte) : '?';
    }
    return Out;
}

} // namespace vellora
