// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/WinAnsi.h"

namespace vellora {

namespace {

// Code points of bytes 128 to 159; unassigned bytes hold their own value.
constexpr std::uint16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::uint16_t WinAnsiToUnicode(std::uint8_t B) {
    if (B >= 128 && B <= 159) return High[B - 128];
    return B;
}

std::uint8_t UnicodeToWinAnsi(std::uint16_t W) {
    // The whole Latin-1 range, U+00FF (ÿ, byte 255) included.
    if (W <= 0x7F || (W >= 0xA0 && W <= 0xFF)) return static_cast<std::uint8_t>(W);
    for (int I = 0; I < 32; ++I)
        if (High[I] == W) return static_cast<std::uint8_t>(128 + I);
    return 0;
}

} // namespace vellora
