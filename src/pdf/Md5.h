// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellora {

// The MD5 message digest (RFC 1321), used only for the file identifier.

using TMD5Digest = std::array<std::uint8_t, 16>;

struct TMD5Context {
    std::array<std::uint32_t, 4> State{};
    std::uint64_t BitCount = 0;
    std::array<std::uint8_t, 64> Buffer{};
};

void MD5Init(TMD5Context& Context);
void MD5Update(TMD5Context& Context, const void* Data, std::size_t Length);
TMD5Digest MD5Final(TMD5Context& Context);
TMD5Digest MD5Buffer(const void* Data, std::size_t Length);
// The digest of the string's bytes as 32 lower-case hex digits.
std::string MD5String(std::string_view S);

} // namespace vellora
