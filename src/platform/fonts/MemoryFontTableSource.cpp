#include "platform/fonts/FontTableSource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace vellora {

namespace {

std::uint32_t ReadU32(FontBytes b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

} // namespace

MemoryFontTableSource::MemoryFontTableSource(std::vector<std::uint8_t> Bytes, int FaceIndex)
    : Owned_(std::move(Bytes)), Bytes_(Owned_), FaceIndex_(FaceIndex)
{
}

std::unique_ptr<MemoryFontTableSource> MemoryFontTableSource::FromFile(const std::string& Path, int FaceIndex)
{
    std::unique_ptr<MemoryFontTableSource> source(new MemoryFontTableSource());
    source->FaceIndex_ = FaceIndex;
    const int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Cannot open font file " + Path + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            source->Mapping_ = map;
            source->MappingSize_ = static_cast<std::size_t>(st.st_size);
            source->Bytes_ = FontBytes(static_cast<const std::uint8_t*>(map), source->MappingSize_);
        }
    }
    close(fd);
    if (source->Mapping_ == nullptr)
        throw std::runtime_error("Cannot read font file " + Path);
    return source;
}

MemoryFontTableSource::~MemoryFontTableSource()
{
    if (Mapping_ != nullptr)
        munmap(Mapping_, MappingSize_);
}

std::optional<FontBytes> MemoryFontTableSource::Table(std::uint32_t Tag) const
{
    // A collection ("ttcf") lists where each face's own directory starts.
    std::size_t directory = 0;
    if (Bytes_.size() >= 12 && ReadU32(Bytes_, 0) == FontTag("ttcf")) {
        const std::size_t faces = ReadU32(Bytes_, 8);
        const std::size_t entry = 12 + 4 * static_cast<std::size_t>(FaceIndex_);
        if (FaceIndex_ < 0 || static_cast<std::size_t>(FaceIndex_) >= faces || entry + 4 > Bytes_.size())
            return std::nullopt;
        directory = ReadU32(Bytes_, entry);
    }
    if (directory > Bytes_.size() || Bytes_.size() - directory < 12)
        return std::nullopt;
    const std::size_t numTables = (std::size_t(Bytes_[directory + 4]) << 8) | Bytes_[directory + 5];
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t entry = directory + 12 + 16 * i;
        if (entry + 16 > Bytes_.size())
            return std::nullopt;
        if (ReadU32(Bytes_, entry) != Tag)
            continue;
        const std::uint64_t offset = ReadU32(Bytes_, entry + 8);
        const std::uint64_t length = ReadU32(Bytes_, entry + 12);
        if (offset + length > Bytes_.size())
            return std::nullopt;
        return Bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }
    return std::nullopt;
}

std::optional<FontBytes> MemoryFontTableSource::WholeFont() const
{
    if (Bytes_.empty())
        return std::nullopt;
    return Bytes_;
}

} // namespace vellora
