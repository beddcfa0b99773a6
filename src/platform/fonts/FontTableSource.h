#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vellora {

// A four-letter TrueType table tag as the 32-bit big-endian value fonts store.
constexpr std::uint32_t FontTag(std::string_view Name)
{
    std::uint32_t tag = 0;
    for (std::size_t i = 0; i < 4; ++i)
        tag = (tag << 8) | static_cast<std::uint8_t>(i < Name.size() ? Name[i] : ' ');
    return tag;
}

// Where the raw bytes of one font come from: an installed face, or bytes held
// in memory (tests, the fuzz target). Readers of the bytes check every bound.
class FontTableSource {
public:
    virtual ~FontTableSource() = default;
    // The table with this tag, or nothing when the font has none.
    virtual std::optional<std::vector<std::uint8_t>> Table(std::uint32_t Tag) const = 0;
    // The whole font file.
    virtual std::optional<std::vector<std::uint8_t>> WholeFont() const = 0;
};

// A font file held in memory. A directory entry whose table lies outside the
// bytes is treated as missing.
class MemoryFontTableSource final : public FontTableSource {
public:
    explicit MemoryFontTableSource(std::vector<std::uint8_t> Bytes);
    std::optional<std::vector<std::uint8_t>> Table(std::uint32_t Tag) const override;
    std::optional<std::vector<std::uint8_t>> WholeFont() const override;

private:
    std::vector<std::uint8_t> Bytes_;
};

} // namespace vellora
