#include <gtest/gtest.h>

#include "pdf/StandardWidths.h"
#include "pdf/WinAnsi.h"

namespace vellora {
namespace {

TEST(WinAnsi, MapsBytesAndCodePointsBothWays)
{
    const struct {
        std::uint8_t Byte;
        std::uint16_t Code;
    } pairs[] = {{65, 0x41}, {128, 0x20AC}, {130, 0x201A}, {150, 0x2013}, {153, 0x2122},
                 {159, 0x0178}, {160, 0xA0}, {233, 0xE9}, {254, 0xFE}};
    for (auto p : pairs) {
        EXPECT_EQ(WinAnsiToUnicode(p.Byte), p.Code) << int(p.Byte);
        EXPECT_EQ(UnicodeToWinAnsi(p.Code), p.Byte) << p.Code;
    }
    // The unassigned bytes stand for themselves, both ways.
    for (std::uint8_t b : {129, 141, 143, 144, 157}) {
        EXPECT_EQ(WinAnsiToUnicode(b), b);
        EXPECT_EQ(UnicodeToWinAnsi(b), b);
    }
    EXPECT_EQ(WinAnsiToUnicode(255), 0xFF);
    for (std::uint16_t none : {0xFF, 0x80, 0x9F, 0x100, 0x2012, 0xFFFF})
        EXPECT_EQ(UnicodeToWinAnsi(none), 0) << none;
}

TEST(StandardWidths, HoldsThePublishedMetricsAndTheFixedEntries)
{
    EXPECT_EQ(StandardWidths[0]['A'], 667);
    EXPECT_EQ(StandardWidths[0]['a'], 556);
    EXPECT_EQ(StandardWidths[1]['A'], 722);
    EXPECT_EQ(StandardWidths[4]['A'], 722);
    EXPECT_EQ(StandardWidths[4]['a'], 444);
    for (int row = 0; row < 14; ++row) {
        const bool helvetica = row < 4, times = row >= 4 && row < 8, courier = row >= 8 && row < 12;
        SCOPED_TRACE(row);
        EXPECT_EQ(StandardWidths[row][0], helvetica ? 278 : courier ? 600 : 250);
        for (int c = 1; c < 32; ++c)
            EXPECT_EQ(StandardWidths[row][c], courier ? 600 : 0);
        if (helvetica || times) {
            for (int c : {127, 129, 141, 143, 144, 157})
                EXPECT_EQ(StandardWidths[row][c], 350) << c;
            EXPECT_EQ(StandardWidths[row][128], helvetica ? 558 : 500);
            EXPECT_EQ(StandardWidths[row][176], 333);
        }
        if (courier) {
            for (int c = 0; c < 256; ++c)
                EXPECT_EQ(StandardWidths[row][c], 600);
        }
        if (row >= 12) {
            for (int c = 127; c <= 160; ++c)
                EXPECT_EQ(StandardWidths[row][c], 0) << c;
        }
    }
}

} // namespace
} // namespace vellora
