// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "pdf/PdfSyntax.h"
#include "support/PdfTestSupport.h"

using namespace vellora;

// Ties go away from zero, and they are judged on the eighteen digits, not on the binary value.
// 0.00005L may lie a hair beside the tie in binary, but its eighteen digits read exactly 5 and
// zeros, so it becomes 0.0001, while 0.000049999L becomes 0. Trailing zeros and a bare point are
// dropped.
TEST(FormatReal, RoundsAtTheFourthDecimalFromEighteenDigits) {
    const struct {
        long double Value;
        const char* Expected;
    } Cases[] = {
        {0, "0"},
        {612.0L, "612"},
        {0.5L, "0.5"},
        {-1.5L, "-1.5"},
        {72.125L, "72.125"},
        {100000.25L, "100000.25"},
        {1.0L / 3, "0.3333"},
        {2.0L / 3, "0.6667"},
        {0.123456L, "0.1235"},
        {0.00005L, "0.0001"},
        {0.00005, "0.0001"}, // the double just above 5e-5
        {0.000049999L, "0"},
        {-0.00004L, "0"}, // never "-0"
        {-0.00006L, "-0.0001"},
        {9.99995L, "10"}, // the carry runs into the integer part
        {-999.99996L, "-1000"},
        {0.86602540378443864676L, "0.866"},
        {1e20L, "100000000000000000000"},
        {-2147483648.0L, "-2147483648"},
        {1234567.123449L, "1234567.1234"},
    };
    for (const auto& C : Cases) EXPECT_EQ(FormatReal(C.Value), C.Expected) << "value " << static_cast<double>(C.Value);
}

// The writer takes the double conversion for values a double holds exactly; it must
// give the digits the long double conversion gives, ties at the last digit included.
TEST(FormatReal, DoubleAndLongDoubleDigitsAgree) {
    // The first value is a true tie: 2^-27 has the nineteen digits 7450580596923828125, so cutting
    // it to eighteen leaves exactly a half to round.
    std::vector<double> Values = {std::ldexp(1.0, -27),
                                  3 * std::ldexp(1.0, -27),
                                  std::ldexp(1.0, -40),
                                  0.1,
                                  1e-300,
                                  1e300,
                                  123456.78905,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min()};
    // A fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937_64 Random(27);
    for (int I = 0; I < 20000; ++I) {
        Values.push_back(std::uniform_real_distribution<double>(0, 2000)(Random));
        // The shift clears the sign bit. Patterns whose exponent bits are all ones are infinities
        // or NaNs and are dropped below.
        std::uint64_t Bits = Random() >> 1; // any positive finite double
        double Any;
        std::memcpy(&Any, &Bits, sizeof Any);
        if (std::isfinite(Any)) Values.push_back(Any);
    }
    for (const double V : Values) {
        char Short[64], Long[64];
        // Precision 17 counts the digits after the point, so this asks for eighteen in all.
        // to_chars writes no terminating zero; the strings end at the returned ptr.
        const auto A = std::to_chars(Short, Short + sizeof Short, V, std::chars_format::scientific, 17);
        const auto B =
            std::to_chars(Long, Long + sizeof Long, static_cast<long double>(V), std::chars_format::scientific, 17);
        ASSERT_EQ(std::string(Short, A.ptr), std::string(Long, B.ptr)) << "value " << V;
    }
}

// The short way must write what the digits give: on values of every size the
// writer meets, on sums and products as a text layer makes them, and around the
// ties at the fifth decimal, where the two could part.
TEST(FormatReal, TheShortWayWritesWhatTheDigitsGive) {
    std::vector<long double> Values = {1e7L,     1e7L - 0.00005L,    9999999.99995L,
                                       0.00005L, 0.000049999999999L, 0.12345L,
                                       2.00005L, 1234.56785L,        0.86602540378443864676L};
    std::mt19937_64 Random(4);
    for (int I = 0; I < 20000; ++I) {
        // Sizes run from 2^-20, which rounds to zero at four decimals, up to just under 2^25,
        // about 33.5 million, and so lie on both sides of the 1e7 tried above.
        const long double Any = std::ldexp(std::uniform_real_distribution<long double>(1, 2)(Random),
                                           std::uniform_int_distribution<int>(-20, 24)(Random));
        // A tie at the fifth decimal, exactly or nearly, as long double arithmetic gives it.
        const long double Tie = (std::uniform_int_distribution<long long>(0, 99999999999)(Random) + 0.5L) / 10000;
        // Moves the tie by less than 2^-40, about 9e-13, up or down, where a small error in the
        // arithmetic would change the last decimal.
        const long double Near = Tie + std::ldexp(std::uniform_real_distribution<long double>(-1, 1)(Random), -40);
        const long double Layout = std::uniform_real_distribution<long double>(0, 842)(Random) * 72 / 96 + 0.3L;
        for (const long double V : {Any, Tie, Near, Layout}) {
            Values.push_back(V);
            // The negative twin also covers values that round to zero and must lose their sign.
            Values.push_back(-V);
        }
    }
    for (const long double V : Values)
        ASSERT_EQ(FormatReal(V), FormatRealByDigits(V)) << "value " << static_cast<double>(V);
}

// PDF has no notation for infinity or NaN, so a word such as "inf" in the output would break the
// file's syntax.
TEST(FormatReal, NonFiniteValuesBecomeZero) {
    EXPECT_EQ(FormatReal(std::numeric_limits<long double>::quiet_NaN()), "0");
    EXPECT_EQ(FormatReal(-std::numeric_limits<long double>::infinity()), "0");
}

TEST(FormatReal, IgnoresACommaLocale) {
    // Build a German locale of our own, so the test needs no locale installed.
    test::TempDir Dir;
    if (test::RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", Dir.File("de_DE.UTF-8")}) != 0)
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
    // Copied into a string because a later setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string Saved = std::setlocale(LC_ALL, nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // glibc keeps a small allocation for a LOCPATH locale that it never frees.
    __lsan_disable();
#endif
    ::setenv("LOCPATH", Dir.Path().c_str(), 1);
    const bool Switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // The C++ locale is set as well as the C one. The named locale is constructed just when the
    // switch worked, since the constructor throws for a name it cannot find.
    const std::locale SavedGlobal = std::locale::global(Switched ? std::locale("de_DE.UTF-8") : std::locale::classic());
    // Proves that the comma was really in force while the numbers were formatted; without it the
    // test could pass under a point locale.
    const std::string Separator = std::localeconv()->decimal_point;
    // The texts are made under the German locale but checked after it is undone, because a failing
    // ASSERT returns at once and would leave the locale to the tests that follow.
    const std::string Texts[] = {FormatReal(-1.5L), FormatReal(1234567.25L), FormatReal(2.0L / 3)};
    std::locale::global(SavedGlobal);
    // Comes after the C++ locale is put back, because std::locale::global may itself change the C
    // locale.
    std::setlocale(LC_ALL, Saved.c_str());
    ::unsetenv("LOCPATH");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    ASSERT_TRUE(Switched);
    ASSERT_EQ(Separator, ",");
    EXPECT_EQ(Texts[0], "-1.5");
    EXPECT_EQ(Texts[1], "1234567.25");
    EXPECT_EQ(Texts[2], "0.6667");
}

TEST(IntToStrZero, PadsButNeverCuts) {
    EXPECT_EQ(IntToStrZero(123, 10), "0000000123");
    EXPECT_EQ(IntToStrZero(0, 5), "00000");
    EXPECT_EQ(IntToStrZero(123456, 3), "123456");
    // 2^32 does not fit in 32 bits, so the value must be taken in a wider type.
    EXPECT_EQ(IntToStrZero(4294967296LL, 10), "4294967296");
}

TEST(EscapeString, EscapesTheFiveSpecialBytesOnly) {
    EXPECT_EQ(EscapeString("a()\\\r\n"), "a\\(\\)\\\\\\r\\n");
    // Six bytes go in; "a" stays one byte and the other five double: 1 + 5 x 2 = 11.
    EXPECT_EQ(EscapeString("a()\\\r\n").size(), 11u);
    // The length is given because the first byte is zero and would otherwise end the string.
    const std::string Raw("\x00\t\x7F\xE9", 4);
    EXPECT_EQ(EscapeString(Raw), Raw);
    EXPECT_EQ(EscapeString(""), "");
}

// "#" must be escaped too, or a name holding the text "#20" would read back as a space. Letters,
// "~" and "!" stay as they are.
TEST(EscapeName, WritesEveryByteANameCannotHoldAsHex) {
    const std::pair<std::string, std::string> Cases[] = {
        {"Arial", "Arial"},
        {"Times New Roman", "Times#20New#20Roman"},
        {"A(b)<c>[d]{e}/f%g#h", "A#28b#29#3Cc#3E#5Bd#5D#7Be#7D#2Ff#25g#23h"},
        {"\xC3\x84\x7F\x01~!", "#C3#84#7F#01~!"},
        {"", ""},
    };
    for (const auto& [Name, Escaped] : Cases) EXPECT_EQ(EscapeName(Name), Escaped) << Name;
}

TEST(ReplaceCharStr, ReplacesEveryOccurrence) {
    EXPECT_EQ(ReplaceCharStr("Times New Roman", ' ', "#20"), "Times#20New#20Roman");
    // An empty replacement deletes the character, at both ends as well.
    EXPECT_EQ(ReplaceCharStr(" a ", ' ', ""), "a");
    EXPECT_EQ(ReplaceCharStr("Arial", ' ', "#20"), "Arial");
}

// Left and right are ordered independently of top and bottom; the second call swaps just the
// horizontal pair, as its top and bottom are equal.
TEST(NormalizeRect, OrdersBothPairsInBothForms) {
    int L = 50, T = 40, R = 10, B = 20;
    NormalizeRect(L, T, R, B);
    EXPECT_EQ(L, 10);
    EXPECT_EQ(T, 20);
    EXPECT_EQ(R, 50);
    EXPECT_EQ(B, 40);

    long double Lr = 1.5L, Tr = -2, Rr = -3.5L, Br = -2;
    NormalizeRect(Lr, Tr, Rr, Br);
    EXPECT_EQ(Lr, -3.5L);
    EXPECT_EQ(Rr, 1.5L);
    EXPECT_EQ(Tr, -2);
    EXPECT_EQ(Br, -2);
}

// Rounding takes a half to the even neighbour (2.5 to 2, 3.5 to 4), and cutting goes toward zero
// (-2.7 to -2). Converting an out-of-range value or a NaN straight to int is undefined in C++, so
// large values stop at the limits and a NaN gives 0.
TEST(CoordinateToInt, RoundsOrCutsAndStaysInRange) {
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    constexpr long double Inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double Value;
        int Rounded;
        int Cut;
    } Cases[] = {
        {2.5L, 2, 2},    {3.5L, 4, 3},      {-2.5L, -2, -2},
        {-2.7L, -3, -2}, {1e12L, Max, Max}, {-1e12L, Min, Min},
        {Inf, Max, Max}, {-Inf, Min, Min},  {std::numeric_limits<long double>::quiet_NaN(), 0, 0},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(RoundToInt(C.Value), C.Rounded) << static_cast<double>(C.Value);
        EXPECT_EQ(TruncToInt(C.Value), C.Cut) << static_cast<double>(C.Value);
    }
}
