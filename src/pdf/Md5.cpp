// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/Md5.h"

#include <cstring>

namespace vellora {

namespace {

constexpr std::uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Four rotations per round of 16 steps, used in turn. All lie between 4 and 23, which keeps both
// shifts in RotateLeft below 32, where C++ defines them.
constexpr int Shifts[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

std::uint32_t RotateLeft(std::uint32_t X, int N) {
    return (X << N) | (X >> (32 - N));
}

void Transform(std::array<std::uint32_t, 4>& State, const std::uint8_t* Block) {
    std::uint32_t M[16];
    // Words are put together low byte first whatever the machine's own order: bytes 01 02 03 04
    // give 0x04030201.
    for (int I = 0; I < 16; ++I)
        M[I] = std::uint32_t(Block[I * 4]) | std::uint32_t(Block[I * 4 + 1]) << 8 |
               std::uint32_t(Block[I * 4 + 2]) << 16 | std::uint32_t(Block[I * 4 + 3]) << 24;
    std::uint32_t A = State[0], B = State[1], C = State[2], D = State[3];
    for (int I = 0; I < 64; ++I) {
        std::uint32_t F;
        int G;
        if (I < 16) {
            F = (B & C) | (~B & D);
            G = I;
        } else if (I < 32) {
            F = (D & B) | (~D & C);
            // The multipliers 5, 3 and 7 are odd, so each round reads all 16 words once, in
            // another order: here steps 16, 17 and 18 take words 1, 6 and 11.
            G = (5 * I + 1) % 16;
        } else if (I < 48) {
            F = B ^ C ^ D;
            G = (3 * I + 5) % 16;
        } else {
            F = C ^ (B | ~D);
            G = (7 * I) % 16;
        }
        // Worked out before the registers shift along, since it needs the old A and B.
        const std::uint32_t Next = B + RotateLeft(A + F + Sines[I] + M[G], Shifts[I]);
        A = D;
        D = C;
        C = B;
        B = Next;
    }
    State[0] += A;
    State[1] += B;
    State[2] += C;
    State[3] += D;
}

} // namespace

void MD5Init(TMD5Context& Context) {
    Context.State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    Context.BitCount = 0;
}

void MD5Update(TMD5Context& Context, const void* Data, std::size_t Length) {
    const auto* In = static_cast<const std::uint8_t*>(Data);
    // The byte count modulo 64 is also the fill of Buffer, so no separate counter is kept.
    std::size_t Used = (Context.BitCount / 8) % 64;
    Context.BitCount += static_cast<std::uint64_t>(Length) * 8;
    if (Used > 0) {
        // With 60 bytes waiting and 10 arriving, Take is 4: the block is completed and
        // transformed, and the last 6 bytes go to the start of Buffer below.
        const std::size_t Take = Length < 64 - Used ? Length : 64 - Used;
        std::memcpy(Context.Buffer.data() + Used, In, Take);
        In += Take;
        Length -= Take;
        Used += Take;
        if (Used < 64) return;
        Transform(Context.State, Context.Buffer.data());
    }
    for (; Length >= 64; In += 64, Length -= 64) Transform(Context.State, In);
    if (Length > 0) std::memcpy(Context.Buffer.data(), In, Length);
}

TMD5Digest MD5Final(TMD5Context& Context) {
    // Saved first, because the padding below goes through MD5Update and raises BitCount too.
    const std::uint64_t Bits = Context.BitCount;
    const std::uint8_t Pad = 0x80;
    const std::uint8_t Zero = 0;
    // One 0x80 byte, then zeros until 8 bytes of the block are left: a 3-byte message gets 52
    // zeros, a 60-byte one 59, running into a second block.
    MD5Update(Context, &Pad, 1);
    while ((Context.BitCount / 8) % 64 != 56) MD5Update(Context, &Zero, 1);
    std::uint8_t Length[8];
    for (int I = 0; I < 8; ++I) Length[I] = static_cast<std::uint8_t>(Bits >> (8 * I));
    // These 8 bytes fill the block exactly, so this call runs the last Transform and State is
    // final.
    MD5Update(Context, Length, 8);
    TMD5Digest Digest;
    for (int I = 0; I < 16; ++I) Digest[I] = static_cast<std::uint8_t>(Context.State[I / 4] >> (8 * (I % 4)));
    // Leaves an all-zero state, not the starting one, so the context needs MD5Init before it is
    // used again.
    Context = TMD5Context{};
    return Digest;
}

TMD5Digest MD5Buffer(const void* Data, std::size_t Length) {
    TMD5Context Context;
    MD5Init(Context);
    MD5Update(Context, Data, Length);
    return MD5Final(Context);
}

std::string MD5String(std::string_view S) {
    static const char Hex[] = "0123456789abcdef";
    const TMD5Digest Digest = MD5Buffer(S.data(), S.size());
    std::string Out;
    for (std::uint8_t B : Digest) {
        Out += Hex[B >> 4];
        Out += Hex[B & 15];
    }
    return Out;
}

} // namespace vellora
