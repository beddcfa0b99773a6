// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfSyntax.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "pdf/Utf8Text.h"

namespace vellora {

// Writes a number as PDF syntax takes it: no exponent, at most four decimals, no trailing zeros,
// and 0 for infinities and NaN. 12.34567 scales to 123456.7, rounds to 123457 units and comes out
// as 12.3457.
std::string FormatReal(long double Value) {
    if (!std::isfinite(Value) || Value == 0) return "0";
    // Below ten million, a long double of 64 or more bits gives Value * 10^4 to
    // within 1e-7 of the 18-digit expansion's: unless that lies within 1e-6 of a
    // tie, rounding it gives the same four decimals, without the decimal digits of
    // the long double (printf underneath, a tenth of a text layer's time).
    if constexpr (std::numeric_limits<long double>::digits >= 64) {
        const long double Magnitude = std::fabs(Value);
        // The bound also keeps Units near 10^11 at most, well inside 64 bits, and the text far
        // shorter than its buffer.
        if (Magnitude < 1e7L) {
            const long double Scaled = Magnitude * 10000.0L;
            const long double Whole = std::floor(Scaled);
            const long double Fraction = Scaled - Whole;
            // So close to a tie the scaling error could tip the rounding, so such values go on to
            // FormatRealByDigits.
            if (std::fabs(Fraction - 0.5L) > 1e-6L) {
                const auto Units = static_cast<std::uint64_t>(Whole) + (Fraction > 0.5L ? 1 : 0);
                // Tested before the sign is written, so a tiny negative value gives 0 and not -0.
                if (Units == 0) return "0";
                char Text[32];
                char* End = Text;
                if (Value < 0) *End++ = '-';
                End = std::to_chars(End, Text + sizeof Text, Units / 10000).ptr;
                std::uint64_t Decimals = Units % 10000;
                if (Decimals != 0) {
                    int Count = 4;
                    // Drops trailing zeros while Count keeps the places still to fill. For 0.005
                    // Decimals is 50, which becomes 5 with Count 3.
                    while (Decimals % 10 == 0) {
                        Decimals /= 10;
                        --Count;
                    }
                    *End++ = '.';
                    // Filled from the right, so leading zeros appear by themselves: 5 with Count 3
                    // gives 005.
                    for (int I = Count - 1; I >= 0; --I, Decimals /= 10)
                        End[I] = static_cast<char>('0' + Decimals % 10);
                    End += Count;
                }
                return std::string(Text, End);
            }
        }
    }
    return FormatRealByDigits(Value);
}

// Rounds on the decimal digits, with halves going away from zero. 0.03125 has digits 3125 and
// exponent -2; down to the fourth decimal that collects 00312, the fifth decimal 5 raises it to
// 00313, and the result is 0.0313.
std::string FormatRealByDigits(long double Value) {
    if (!std::isfinite(Value) || Value == 0) return "0";
    const bool Negative = Value < 0;

    // 18 significant digits as d.ddddddddddddddddde±x, never touched by the locale.
    // Both conversions give the exact value's correctly rounded digits; the one for
    // double, which holds nearly every value written, is many times faster.
    char Sci[64];
    const long double Magnitude = std::fabs(Value);
    const auto Narrow = static_cast<double>(Magnitude);
    const auto Res = static_cast<long double>(Narrow) == Magnitude
                         ? std::to_chars(Sci, Sci + sizeof Sci, Narrow, std::chars_format::scientific, 17)
                         : std::to_chars(Sci, Sci + sizeof Sci, Magnitude, std::chars_format::scientific, 17);
    std::string_view Text(Sci, static_cast<std::size_t>(Res.ptr - Sci));
    const std::size_t EPos = Text.find('e');
    std::string Digits;
    for (char Ch : Text.substr(0, EPos))
        if (Ch != '.') Digits += Ch;
    int Exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a plus is skipped.
    std::from_chars(Text.data() + EPos + 1 + (Text[EPos + 1] == '+' ? 1 : 0), Text.data() + Text.size(), Exponent);

    // Digit k of the expansion has weight 10^(Exponent - k). Collect the digits down to
    // the fourth decimal as one integer string, and the fifth decimal for rounding.
    auto DigitAt = [&](long long Weight) -> char {
        const long long Index = Exponent - Weight;
        // Places before the first digit or past the eighteenth read as zero, which pads both small
        // and very large values.
        if (Index < 0 || Index >= static_cast<long long>(Digits.size())) return '0';
        return Digits[static_cast<std::size_t>(Index)];
    };
    // Starting no lower than the units place gives Scaled at least five digits, so cutting off
    // four decimals leaves an integer part.
    const long long TopWeight = Exponent > 0 ? Exponent : 0;
    std::string Scaled; // value * 10^4, truncated, most significant first
    for (long long W = TopWeight; W >= -4; --W) Scaled += DigitAt(W);
    // Adds one in the last place and carries leftwards through nines. If every digit was a nine, a
    // 1 goes in front: 99999 becomes 100000, so 9.99999 is written as 10.
    if (DigitAt(-5) >= '5') {
        std::size_t I = Scaled.size();
        while (I > 0) {
            --I;
            if (Scaled[I] == '9') {
                Scaled[I] = '0';
            } else {
                ++Scaled[I];
                break;
            }
            if (I == 0) Scaled.insert(Scaled.begin(), '1');
        }
    }

    std::string IntPart = Scaled.substr(0, Scaled.size() - 4);
    std::string Frac = Scaled.substr(Scaled.size() - 4);
    const std::size_t FirstNonZero = IntPart.find_first_not_of('0');
    IntPart = FirstNonZero == std::string::npos ? "0" : IntPart.substr(FirstNonZero);
    while (!Frac.empty() && Frac.back() == '0') Frac.pop_back();
    if (IntPart == "0" && Frac.empty()) return "0";
    std::string Out = Negative ? "-" : "";
    Out += IntPart;
    if (!Frac.empty()) Out += '.' + Frac;
    return Out;
}

// Pads with zeros on the left up to Width, so 42 at width 5 gives 00042. A longer number is
// returned whole.
std::string IntToStrZero(std::int64_t N, int Width) {
    std::string S = std::to_string(N);
    if (static_cast<int>(S.size()) < Width) S.insert(0, static_cast<std::size_t>(Width) - S.size(), '0');
    return S;
}

// Escapes the content of a literal string; the caller adds the enclosing parentheses. Line ends
// are escaped because a PDF reader takes a raw CR or CR LF inside a string as a single LF.
std::string EscapeString(std::string_view S) {
    std::string Out;
    Out.reserve(S.size() + 8);
    for (char Ch : S) {
        switch (Ch) {
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '(': Out += "\\("; break;
        case ')': Out += "\\)"; break;
        case '\\': Out += "\\\\"; break;
        default: Out += Ch;
        }
    }
    return Out;
}

// Takes the name without its leading slash, which would itself be escaped. Bytes outside the
// printable range, spaces and delimiters become # and two hex digits, so "A B" gives A#20B.
std::string EscapeName(std::string_view S) {
    static const char Hex[] = "0123456789ABCDEF";
    static const std::string_view Delimiters = "()<>[]{}/%#";
    std::string Out;
    Out.reserve(S.size());
    for (const char C : S) {
        const auto B = static_cast<unsigned char>(C);
        if (B < '!' || B > '~' || Delimiters.find(C) != std::string_view::npos) {
            Out += '#';
            Out += Hex[B >> 4];
            Out += Hex[B & 15];
        } else {
            Out += C;
        }
    }
    return Out;
}

// Works in a single pass and does not look at inserted text again, so R may contain C. An empty R
// deletes C.
std::string ReplaceCharStr(std::string_view S, char C, std::string_view R) {
    std::string Out;
    Out.reserve(S.size());
    for (char Ch : S) {
        if (Ch == C)
            Out += R;
        else
            Out += Ch;
    }
    return Out;
}

void NormalizeRect(int& Left, int& Top, int& Right, int& Bottom) {
    if (Right < Left) std::swap(Left, Right);
    if (Bottom < Top) std::swap(Top, Bottom);
}

void NormalizeRect(long double& Left, long double& Top, long double& Right, long double& Bottom) {
    // Unlike the integer test, this one is also true when either value is NaN, so such a pair is
    // swapped.
    if (!(Left <= Right)) std::swap(Left, Right);
    if (!(Top <= Bottom)) std::swap(Top, Bottom);
}

namespace {

// Expects a value already rounded or truncated. The limits are tested first because converting a
// value out of range to int is undefined; infinities end at the limits too.
int ClampToInt(long double Whole) {
    if (std::isnan(Whole)) return 0;
    if (Whole >= static_cast<long double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (Whole <= static_cast<long double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(Whole);
}

} // namespace

// nearbyint rounds halves to even in the default rounding mode.
int RoundToInt(long double Value) {
    // 2.5 gives 2 and 3.5 gives 4.
    return ClampToInt(std::nearbyint(Value));
}

// Cuts toward zero, so 1.7 gives 1 and -1.7 gives -1.
int TruncToInt(long double Value) {
    return ClampToInt(std::trunc(Value));
}

// Takes UTF-8 and returns a complete string object, delimiters included. Printable ASCII, and so
// empty text too, becomes a literal string; anything else becomes hex UTF-16, high byte first,
// behind the byte order mark FEFF.
std::string PdfTextString(const std::string& Text) {
    bool Printable = true;
    for (const char C : Text) Printable = Printable && C >= 0x20 && C < 0x7F;
    if (Printable) return "(" + EscapeString(Text) + ")";
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out = "<FEFF";
    const auto Unit = [&](unsigned U) {
        for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Hex[(U >> Shift) & 0xF];
    };
    for (char32_t C : DecodeUtf8(Text)) {
        if (C > 0xFFFF) {
            // Characters above FFFF need a surrogate pair: U+1F600 leaves F600, whose upper bits
            // give D83D and lower ten bits DE00.
            const unsigned V = static_cast<unsigned>(C) - 0x10000;
            Unit(0xD800 + (V >> 10));
            Unit(0xDC00 + (V & 0x3FF));
        } else {
            Unit(static_cast<unsigned>(C));
        }
    }
    return Out + ">";
}

} // namespace vellora
