// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 as typed, given on the command line or stored: decoded without reading past
// the end, malformed bytes as '?', and Windows-1252 text told apart from the rest.
#include <gtest/gtest.h>

#include <string>

#include "pdf/Utf8Text.h"

namespace vellora {
namespace {

TEST(Utf8Text, DecodesWhatIsWellFormedAndMarksTheRest) {
    struct Case {
        std::string Bytes;
        std::u32string Characters;
    };
    const Case Cases[] = {
        {"", U""},
        {"Caf\xC3\xA9", U"Caf\u00E9"},
        {"\xE6\x9C\xBA\xE5\xAF\x86", U"\u673A\u5BC6"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"a\x80z", U"a?z"},                 // a stray continuation byte
        {"\xE6\x9C", U"??"},                // a sequence cut at the end
        {"\xE6\x9Cz", U"??z"},              // cut before an ordinary letter
        {"\xC1\x81", U"?"},                 // an over-long "A": never the letter
        {"\xE0\x80\xAF", U"?"},             // an over-long "/"
        {"\xED\xA0\x80", U"?"},             // a surrogate
        {"\xF4\x90\x80\x80", U"?"},         // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", U"?????"}, // five-byte forms do not exist
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(DecodeUtf8(C.Bytes), C.Characters) << testing::PrintToString(C.Bytes);
        if (C.Characters.find(U'?') == std::u32string::npos) {
            EXPECT_EQ(EncodeUtf8(C.Characters), C.Bytes);
        }
    }
    EXPECT_EQ(EncodeUtf8(U"\xD800"), "\xEF\xBF\xBD");
}

TEST(Utf8Text, WindowsCodePageTextIsToldApart) {
    EXPECT_TRUE(FitsWinAnsi(U"Confidential \u00E9\u20AC\u2019 \t?"));
    EXPECT_EQ(ToWinAnsi(U"Caf\u00E9 \u20AC\u0178"), "Caf\xE9 \x80\x9F");
    EXPECT_FALSE(FitsWinAnsi(U"Draft \u673A"));
    EXPECT_FALSE(FitsWinAnsi(U"\u0416"));
    EXPECT_FALSE(FitsWinAnsi(U"\U0001F600"));
    EXPECT_EQ(ToWinAnsi(U"a\u673Ab"), "a?b");
}

} // namespace
} // namespace vellora
