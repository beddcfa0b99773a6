// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/readers/PictureFile.h"

#include "platform/image/Picture.h"
#include "platform/image/readers/PictureMessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellora {

// Opens a regular file read-only, notes its size, and serves reads at stated offsets until the
// destructor closes the descriptor. Failures become EPictureError naming the path. A throwing
// constructor gets no destructor call, so the descriptor is closed by hand on each failure after
// opening.
PictureFile::PictureFile(const std::string& Path) : Path_(Path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    Fd_ = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd_ < 0) throw EPictureError(Quoted(Path) + " cannot be opened: " + std::strerror(errno) + ".");
    struct stat St {};
    if (::fstat(Fd_, &St) != 0) {
        // Saved first, because close may overwrite errno before the message is built.
        const int Error = errno;
        ::close(Fd_);
        throw EPictureError(Quoted(Path) + " cannot be read: " + std::strerror(Error) + ".");
    }
    if (!S_ISREG(St.st_mode)) {
        ::close(Fd_);
        throw EPictureError(Quoted(Path) + " is not a regular file; choose a picture file.");
    }
    Size_ = static_cast<std::uint64_t>(St.st_size);
}

PictureFile::~PictureFile() {
    ::close(Fd_);
}

std::size_t PictureFile::ReadAt(std::uint64_t Offset, void* Into, std::size_t Count) const {
    std::size_t Done = 0;
    auto* Bytes = static_cast<unsigned char*>(Into);
    while (Done < Count) {
        // pread may deliver less than asked, so the loop continues from Done; it leaves the
        // descriptor's own position untouched.
        const ssize_t Got = ::pread(Fd_, Bytes + Done, Count - Done, static_cast<off_t>(Offset + Done));
        if (Got < 0) {
            if (errno == EINTR) continue;
            throw EPictureError(Quoted(Path_) + " cannot be read: " + std::strerror(errno) + ".");
        }
        // Zero bytes means the file's end, and the caller sees a short count instead of an error.
        if (Got == 0) break;
        Done += static_cast<std::size_t>(Got);
    }
    return Done;
}

std::vector<std::uint8_t> PictureFile::ReadAll(std::size_t Limit) const {
    if (Size_ > Limit) FailTooLargeFile(Path_);
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size_));
    // Shrinks the result to what was really read, should the file have become shorter since it was
    // opened.
    Bytes.resize(ReadAt(0, Bytes.data(), Bytes.size()));
    return Bytes;
}

} // namespace vellora
