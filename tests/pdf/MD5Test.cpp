// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "pdf/Md5.h"

using namespace vellora;

// The test suite of RFC 1321, appendix A.5.
TEST(MD5, MatchesTheRfcTestSuite) {
    // Each digest is written as 32 lowercase hex digits and compared as a whole, so a change of
    // letter case in the output fails here too.
    const struct {
        const char* Input;
        const char* Digest;
    } Cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& C : Cases) EXPECT_EQ(MD5String(C.Input), C.Digest) << '"' << C.Input << '"';
}

// Seven does not divide 64, so pieces straddle the block edge: the tenth starts at byte 63. A text
// of 55 bytes plus the 0x80 byte and the 8-byte length fills one block exactly, while 56 needs a
// second.
TEST(MD5, PiecewiseUpdatesGiveTheSameDigest) {
    // Lengths around the 64-byte block and the 56-byte padding boundary.
    for (std::size_t Length : {55u, 56u, 63u, 64u, 65u, 127u, 1000u}) {
        std::string Text(Length, 'x');
        for (std::size_t I = 0; I < Length; ++I) Text[I] = static_cast<char>('a' + I % 26);
        TMD5Context Context;
        MD5Init(Context);
        // The last piece is cut to what is left, for example 6 bytes at 55.
        for (std::size_t I = 0; I < Length; I += 7)
            MD5Update(Context, Text.data() + I, std::min<std::size_t>(7, Length - I));
        EXPECT_EQ(MD5Final(Context), MD5Buffer(Text.data(), Text.size())) << Length;
    }
}
