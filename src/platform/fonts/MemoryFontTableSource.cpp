#include "platform/fonts/FontTableSource.h"

namespace vellora {

namespace {

std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}

} // namespace

MemoryFontTableSource::MemoryFontTableSource(std::vector<std::uint8_t> Bytes)
    : Bytes_(std::move(Bytes))
{
}

std::optional<std::vector<std::uint8_t>> MemoryFontTableSource::Table(std::uint32_t Tag) const
{
    if (Bytes_.size() < 12)
        return std::nullopt;
    const std::size_t numTables = (std::size_t(Bytes_[4]) << 8) | Bytes_[5];
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t entry = 12 + 16 * i;
        if (entry + 16 > Bytes_.size())
            return std::nullopt;
        if (ReadU32(Bytes_, entry) != Tag)
            continue;
        const std::uint64_t offset = ReadU32(Bytes_, entry + 8);
        const std::uint64_t length = ReadU32(Bytes_, entry + 12);
        if (offset + length > Bytes_.size())
            return std::nullopt;
        return std::vector<std::uint8_t>(Bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                                         Bytes_.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> MemoryFontTableSource::WholeFont() const
{
    if (Bytes_.empty())
        return std::nullopt;
    return Bytes_;
}

} // namespace vellora
