// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// A rectangle in page units (y grows downward), as link annotations take it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The syntax every writer of PDF values uses, so numbers and strings look the same
// everywhere in the file.

// Fixed point with "." whatever the locale, at most four decimals, rounded at the
// fourth decimal from the value's 18-significant-digit decimal expansion (a fifth
// decimal of 5 or more rounds the magnitude up), trailing zeros and a bare point
// dropped, never "-0" and never an exponent. A non-finite value, which no PDF
// reader could take, is written as 0.
std::string FormatReal(long double Value);
// FormatReal worked out from the decimal digits for any value; FormatReal takes a
// shorter way where that gives the same text.
std::string FormatRealByDigits(long double Value);

// N in decimal, left-padded with "0" up to Width characters (never cut).
std::string IntToStrZero(std::int64_t N, int Width);

// The body of a literal string: LF, CR, "(", ")" and backslash escaped, every other
// byte copied unchanged.
std::string EscapeString(std::string_view S);

// A text string (titles, replacement text): a literal string when Text (UTF-8) is
// printable ASCII, else UTF-16BE with its byte-order mark in hexadecimal, characters
// past U+FFFF as surrogate pairs.
std::string PdfTextString(const std::string& Text);

// S with every C replaced by R.
std::string ReplaceCharStr(std::string_view S, char C, std::string_view R);

// The body of a name ("/" + EscapeName(S)): every byte outside "!" to "~", and the
// delimiters ( ) < > [ ] { } / % and "#" itself, written as "#" and two upper-case
// hexadecimal digits (a space becomes "#20"); every other byte copied unchanged.
std::string EscapeName(std::string_view S);

// Puts the edges in order: Left <= Right, Top <= Bottom.
void NormalizeRect(int& Left, int& Top, int& Right, int& Bottom);
void NormalizeRect(long double& Left, long double& Top, long double& Right, long double& Bottom);

// A real as a page coordinate: rounded to the nearest integer (halves to the even
// neighbour) or cut toward zero, held within the range of int so nonsense values
// cannot overflow; NaN gives 0.
int RoundToInt(long double Value);
int TruncToInt(long double Value);

} // namespace vellora
