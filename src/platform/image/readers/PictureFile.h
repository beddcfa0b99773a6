// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellora {

// A picture file opened for reading. Opening never blocks (a FIFO or a device would
// wait for a writer) and anything but a regular file is refused, so a reader only
// ever sees a file of known size. Every read states its offset, so several readers
// of one file never disturb each other.
class PictureFile {
public:
    explicit PictureFile(const std::string& Path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& Path() const { return Path_; }
    std::uint64_t Size() const { return Size_; }

    // Up to Count bytes from Offset; fewer only where the file ends.
    std::size_t ReadAt(std::uint64_t Offset, void* Into, std::size_t Count) const;

    // The whole file; refused with a clear error when it holds more than Limit bytes.
    std::vector<std::uint8_t> ReadAll(std::size_t Limit) const;

private:
    std::string Path_;
    int Fd_ = -1;
    std::uint64_t Size_ = 0;
};

// A position in a picture file for the libraries that read it front to back.
struct FileCursor {
    const PictureFile* File = nullptr;
    std::uint64_t Offset = 0;

    std::size_t Read(void* Into, std::size_t Count) {
        const std::size_t Got = File->ReadAt(Offset, Into, Count);
        Offset += Got;
        return Got;
    }
};

} // namespace vellora
