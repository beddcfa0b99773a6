// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks a file immutable (or append-only) for as long as the mark lives, as
// `chattr +i` would: nothing, not even root, may then remove, rename over or change
// it. Held() is false, with Reason() saying why, where the filesystem or the
// process's rights do not allow it; tests skip then.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vellora::test {

class RemovalFlagMark {
public:
    RemovalFlagMark(const std::string& Path, int Flag) : Path_(Path), Flag_(Flag) {
        const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0) {
            Reason_ = "cannot open " + Path + ": " + std::strerror(errno);
            return;
        }
        int Flags = 0;
        if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) != 0) {
            Reason_ = "the filesystem of " + Path + " keeps no inode flags: " + std::strerror(errno);
        } else {
            Flags |= Flag;
            if (::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) != 0)
                Reason_ = "cannot mark " + Path + " (CAP_LINUX_IMMUTABLE is needed): " + std::strerror(errno);
            else
                Held_ = true;
        }
        ::close(Fd);
    }
    ~RemovalFlagMark() { Release(); }
    RemovalFlagMark(const RemovalFlagMark&) = delete;
    RemovalFlagMark& operator=(const RemovalFlagMark&) = delete;

    bool Held() const { return Held_; }
    const std::string& Reason() const { return Reason_; }

    // Lifts the mark, so the test's folder can be removed.
    void Release() {
        if (!Held_) return;
        const int Fd = ::open(Path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0) return;
        int Flags = 0;
        if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
            Flags &= ~Flag_;
            if (::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0) Held_ = false;
        }
        ::close(Fd);
    }

private:
    std::string Path_;
    int Flag_;
    bool Held_ = false;
    std::string Reason_;
};

} // namespace vellora::test
