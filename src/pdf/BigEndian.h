// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fonts/FontTableSource.h"

namespace vellora {

// Big-endian values inside font data, the byte order TrueType uses throughout.

// Reads that yield 0 past the end, so a short table reads as nothing.
inline std::uint16_t ReadU16(FontBytes B, std::size_t At) {
    if (At + 2 > B.size() || At + 2 < At) return 0;
    return static_cast<std::uint16_t>((B[At] << 8) | B[At + 1]);
}

inline std::uint32_t ReadU32(FontBytes B, std::size_t At) {
    if (At + 4 > B.size() || At + 4 < At) return 0;
    return (std::uint32_t(B[At]) << 24) | (std::uint32_t(B[At + 1]) << 16) | (std::uint32_t(B[At + 2]) << 8) |
           std::uint32_t(B[At + 3]);
}

inline void PutU16(std::vector<std::uint8_t>& Out, std::uint32_t V) {
    Out.push_back(static_cast<std::uint8_t>(V >> 8));
    Out.push_back(static_cast<std::uint8_t>(V));
}

inline void PutU32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
    PutU16(Out, V >> 16);
    PutU16(Out, V & 0xFFFF);
}

// Overwrites two bytes the caller has already written.
inline void SetU16(std::vector<std::uint8_t>& B, std::size_t At, std::uint32_t V) {
    B.at(At) = static_cast<std::uint8_t>(V >> 8);
    B.at(At + 1) = static_cast<std::uint8_t>(V);
}

// The largest E with 2^E <= V (0 for V < 2): the search fields of font directories
// and character maps.
inline unsigned FloorLog2(unsigned V) {
    unsigned R = 0;
    while (V >= 2) {
        V >>= 1;
        ++R;
    }
    return R;
}

} // namespace vellora
