// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "pdf/StandardWidths.h"
#include "pdf/WinAnsi.h"

namespace vellora {
namespace {

// Checks the two fixed tables behind text in the standard fonts: the Windows-1252 mapping in both
// directions, and the widths by font row and byte. The mapping is tested with pairs that must
// survive the round trip, and the widths with a few known letters followed by rules that hold over
// whole families of rows.
TEST(WinAnsi, MapsBytesAndCodePointsBothWays) {
    const struct {
        std::uint8_t Byte;
        std::uint16_t Code;
    } Pairs[] = {{65, 0x41},    {128, 0x20AC}, {130, 0x201A}, {150, 0x2013}, {153, 0x2122},
                 {159, 0x0178}, {160, 0xA0},   {233, 0xE9},   {254, 0xFE}};
    for (auto P : Pairs) {
        EXPECT_EQ(WinAnsiToUnicode(P.Byte), P.Code) << int(P.Byte);
        EXPECT_EQ(UnicodeToWinAnsi(P.Code), P.Byte) << P.Code;
    }
    // The unassigned bytes stand for themselves, both ways.
    for (std::uint8_t B : {129, 141, 143, 144, 157}) {
        EXPECT_EQ(WinAnsiToUnicode(B), B);
        EXPECT_EQ(UnicodeToWinAnsi(B), B);
    }
    // The whole Latin-1 range, U+00FF (ÿ) included, stands for itself.
    EXPECT_EQ(WinAnsiToUnicode(255), 0xFF);
    EXPECT_EQ(UnicodeToWinAnsi(0xFF), 255);
    // Zero means that no byte exists. U+0080 and U+009F are refused because bytes 0x80 and 0x9F
    // stand for other characters, U+20AC and U+0178.
    for (std::uint16_t None : {0x80, 0x9F, 0x100, 0x2012, 0xFFFF}) EXPECT_EQ(UnicodeToWinAnsi(None), 0) << None;
}

TEST(StandardWidths, HoldsThePublishedMetricsAndTheFixedEntries) {
    EXPECT_EQ(StandardWidths[0][static_cast<unsigned char>('A')], 667);
    EXPECT_EQ(StandardWidths[0][static_cast<unsigned char>('a')], 556);
    EXPECT_EQ(StandardWidths[1][static_cast<unsigned char>('A')], 722);
    EXPECT_EQ(StandardWidths[4][static_cast<unsigned char>('A')], 722);
    EXPECT_EQ(StandardWidths[4][static_cast<unsigned char>('a')], 444);
    for (int Row = 0; Row < 14; ++Row) {
        // Rows follow the standard font index: four styles for each of three families, then Symbol
        // at 12 and ZapfDingbats at 13.
        const bool Helvetica = Row < 4, Times = Row >= 4 && Row < 8, Courier = Row >= 8 && Row < 12;
        // Adds the row number to the message of any check that fails below.
        SCOPED_TRACE(Row);
        EXPECT_EQ(StandardWidths[Row][0], Helvetica ? 278 : Courier ? 600 : 250);
        for (int C = 1; C < 32; ++C) EXPECT_EQ(StandardWidths[Row][C], Courier ? 600 : 0);
        if (Helvetica || Times) {
            for (int C : {127, 129, 141, 143, 144, 157}) EXPECT_EQ(StandardWidths[Row][C], 350) << C;
            EXPECT_EQ(StandardWidths[Row][128], Helvetica ? 558 : 500);
            EXPECT_EQ(StandardWidths[Row][176], 333);
        }
        if (Courier) {
            for (int C = 0; C < 256; ++C) EXPECT_EQ(StandardWidths[Row][C], 600);
        }
        if (Row >= 12) {
            for (int C = 127; C <= 160; ++C) EXPECT_EQ(StandardWidths[Row][C], 0) << C;
        }
    }
}

} // namespace
} // namespace vellora
