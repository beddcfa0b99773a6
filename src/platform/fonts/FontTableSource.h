// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/PlatformError.h"

namespace vellora {

// A font that cannot be found, opened or read; the message names the font or file.
class EFontError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// A four-letter TrueType table tag as the 32-bit big-endian value fonts store.
constexpr std::uint32_t FontTag(std::string_view Name) {
    std::uint32_t Tag = 0;
    for (std::size_t I = 0; I < 4; ++I) Tag = (Tag << 8) | static_cast<std::uint8_t>(I < Name.size() ? Name[I] : ' ');
    return Tag;
}

using FontBytes = std::span<const std::uint8_t>;

// Where the raw bytes of one font come from: an installed face, or bytes held
// in memory (tests, the fuzz target). The bytes handed out stay valid as long
// as the source. Readers of the bytes check every bound.
class FontTableSource {
public:
    virtual ~FontTableSource() = default;
    // The table with this tag, or nothing when the font has none.
    virtual std::optional<FontBytes> Table(std::uint32_t Tag) const = 0;
    // The whole font file.
    virtual std::optional<FontBytes> WholeFont() const = 0;
};

// A font file held in memory or mapped from disk, read through its table
// directory (face FaceIndex of a collection). A directory entry whose table
// lies outside the bytes is treated as missing.
class MemoryFontTableSource final : public FontTableSource {
public:
    explicit MemoryFontTableSource(std::vector<std::uint8_t> Bytes, int FaceIndex = 0);
    // Maps the file read-only; throws EFontError when it cannot be read.
    static std::unique_ptr<MemoryFontTableSource> FromFile(const std::string& Path, int FaceIndex = 0);
    ~MemoryFontTableSource() override;
    MemoryFontTableSource(const MemoryFontTableSource&) = delete;
    MemoryFontTableSource& operator=(const MemoryFontTableSource&) = delete;

    std::optional<FontBytes> Table(std::uint32_t Tag) const override;
    std::optional<FontBytes> WholeFont() const override;

private:
    MemoryFontTableSource() = default;

    std::vector<std::uint8_t> Owned_;
    void* Mapping_ = nullptr;
    std::size_t MappingSize_ = 0;
    FontBytes Bytes_;
    int FaceIndex_ = 0;
};

} // namespace vellora
