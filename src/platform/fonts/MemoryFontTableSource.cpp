// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts/FontTableSource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace vellora {

namespace {

// Big-endian and unchecked: the caller makes sure that At + 4 does not pass the end of B.
std::uint32_t ReadU32(FontBytes B, std::size_t At) {
    return (std::uint32_t(B[At]) << 24) | (std::uint32_t(B[At + 1]) << 16) | (std::uint32_t(B[At + 2]) << 8) |
           std::uint32_t(B[At + 3]);
}

} // namespace

// Bytes_ views the vector in Owned_, so Owned_ must stay declared before Bytes_ and must not be
// resized later.
MemoryFontTableSource::MemoryFontTableSource(std::vector<std::uint8_t> Bytes, int FaceIndex)
    : Owned_(std::move(Bytes)), Bytes_(Owned_), FaceIndex_(FaceIndex) {}

std::unique_ptr<MemoryFontTableSource> MemoryFontTableSource::FromFile(const std::string& Path, int FaceIndex) {
    std::unique_ptr<MemoryFontTableSource> Source(new MemoryFontTableSource());
    Source->FaceIndex_ = FaceIndex;
    const int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw EFontError("Cannot open font file " + Path + ": " + std::strerror(errno));
    struct stat St {};
    // An empty file is not mapped, since mmap refuses length zero; Mapping_ then stays null and
    // the check after close throws.
    if (fstat(Fd, &St) == 0 && St.st_size > 0) {
        void* Map = mmap(nullptr, static_cast<std::size_t>(St.st_size), PROT_READ, MAP_PRIVATE, Fd, 0);
        if (Map != MAP_FAILED) {
            Source->Mapping_ = Map;
            Source->MappingSize_ = static_cast<std::size_t>(St.st_size);
            Source->Bytes_ = FontBytes(static_cast<const std::uint8_t*>(Map), Source->MappingSize_);
        }
    }
    // The mapping outlives its descriptor, and closing before the throw releases it on failure
    // too.
    close(Fd);
    if (Source->Mapping_ == nullptr) throw EFontError("Cannot read font file " + Path);
    return Source;
}

MemoryFontTableSource::~MemoryFontTableSource() {
    if (Mapping_ != nullptr) munmap(Mapping_, MappingSize_);
}

std::optional<FontBytes> MemoryFontTableSource::Table(std::uint32_t Tag) const {
    // A collection ("ttcf") lists where each face's own directory starts.
    std::size_t Directory = 0;
    if (Bytes_.size() >= 12 && ReadU32(Bytes_, 0) == FontTag("ttcf")) {
        const std::size_t Faces = ReadU32(Bytes_, 8);
        // Offsets are four bytes each after a 12-byte header: face 2 has its entry at 20, so 24
        // bytes must be present.
        const std::size_t Entry = 12 + 4 * static_cast<std::size_t>(FaceIndex_);
        if (FaceIndex_ < 0 || static_cast<std::size_t>(FaceIndex_) >= Faces || Entry + 4 > Bytes_.size())
            return std::nullopt;
        Directory = ReadU32(Bytes_, Entry);
    }
    // Comparing Directory first keeps the unsigned subtraction from wrapping round.
    if (Directory > Bytes_.size() || Bytes_.size() - Directory < 12) return std::nullopt;
    const std::size_t NumTables = (std::size_t(Bytes_[Directory + 4]) << 8) | Bytes_[Directory + 5];
    for (std::size_t I = 0; I < NumTables; ++I) {
        const std::size_t Entry = Directory + 12 + 16 * I;
        if (Entry + 16 > Bytes_.size()) return std::nullopt;
        if (ReadU32(Bytes_, Entry) != Tag) continue;
        // Offsets count from the start of the file, even in a collection. In 64 bits the sum of
        // two 32-bit values cannot wrap, so 0xFFFFFFFF + 2 still fails the bound.
        const std::uint64_t Offset = ReadU32(Bytes_, Entry + 8);
        const std::uint64_t Length = ReadU32(Bytes_, Entry + 12);
        if (Offset + Length > Bytes_.size()) return std::nullopt;
        return Bytes_.subspan(static_cast<std::size_t>(Offset), static_cast<std::size_t>(Length));
    }
    return std::nullopt;
}

std::optional<FontBytes> MemoryFontTableSource::WholeFont() const {
    // A source built from an empty vector reports no font rather than an empty span.
    if (Bytes_.empty()) return std::nullopt;
    return Bytes_;
}

} // namespace vellora
