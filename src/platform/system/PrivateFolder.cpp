// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/PrivateFolder.h"
#include "platform/system/PlatformError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vellora {

namespace {

std::string Trimmed(std::string Folder) {
    while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
    return Folder;
}

// Throws unless St describes a folder of ours that no one else may enter.
void RequirePrivate(const std::string& Folder, const struct stat& St) {
    const std::string Prefix = "The working folder " + Folder;
    if (S_ISLNK(St.st_mode)) throw ESystemError(Prefix + " is a symbolic link; remove it and try again");
    if (!S_ISDIR(St.st_mode)) throw ESystemError(Prefix + " is not a folder; remove it and try again");
    if (St.st_uid != ::geteuid())
        throw ESystemError(Prefix + " belongs to another user; remove it or set TMPDIR to a folder of your own");
}

// Our own folder left open to others (an older run, a hand-made folder) is closed
// again through a descriptor that cannot have followed a link.
void ClosePrivate(const std::string& Folder, const struct stat& St) {
    if ((St.st_mode & (S_IRWXG | S_IRWXO)) == 0) return;
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool Closed = Fd >= 0 && ::fchmod(Fd, 0700) == 0;
    if (Fd >= 0) ::close(Fd);
    if (!Closed)
        throw ESystemError("The working folder " + Folder + " is open to other users and cannot be made private");
}

} // namespace

void CheckPrivateFolder(const std::string& Folder) {
    const std::string Path = Trimmed(Folder);
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) {
        if (errno == ENOENT) return;
        throw ESystemError("The working folder " + Path + " cannot be examined: " + std::strerror(errno));
    }
    RequirePrivate(Path, St);
}

void EnsurePrivateFolder(const std::string& Folder) {
    const std::string Path = Trimmed(Folder);
    // mkdir never follows a link planted at the path, so a successful mkdir gives a
    // folder of ours; the umask cannot widen 0700.
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
        throw ESystemError("The working folder " + Path + " cannot be created: " + std::strerror(errno));
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0)
        throw ESystemError("The working folder " + Path + " cannot be examined: " + std::strerror(errno));
    RequirePrivate(Path, St);
    ClosePrivate(Path, St);
}

} // namespace vellora
