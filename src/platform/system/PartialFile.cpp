// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/PartialFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

constexpr std::string_view RandomPart = "XXXXXX";
constexpr std::string_view Suffix = ".part";

std::string FolderOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string BaseOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The longest file name the target's folder takes; 255 where it does not say.
std::size_t NameMaxOf(const std::string& Folder) {
    const long Max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    return Max > 0 ? static_cast<std::size_t>(Max) : 255;
}

// "." + base + "." + "XXXXXX" + ".part" around the base.
constexpr std::size_t Overhead = 1 + 1 + RandomPart.size() + Suffix.size();

bool IsRandomCharacter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
}

} // namespace

std::string PartialNamePattern(const std::string& Target, std::size_t NameMax) {
    std::string Base = BaseOf(Target);
    const std::size_t Room = NameMax > Overhead ? NameMax - Overhead : 0;
    if (Base.size() > Room) {
        std::size_t Cut = Room;
        // Never in the middle of a UTF-8 character.
        while (Cut > 0 && (static_cast<unsigned char>(Base[Cut]) & 0xC0) == 0x80) --Cut;
        Base.resize(Cut);
    }
    return "." + Base + "." + std::string(RandomPart) + std::string(Suffix);
}

bool IsPartialNameOf(const std::string& Entry, const std::string& Target, std::size_t NameMax) {
    const std::string Pattern = PartialNamePattern(Target, NameMax);
    if (Entry.size() != Pattern.size()) return false;
    const std::size_t At = Pattern.size() - Suffix.size() - RandomPart.size();
    if (Entry.compare(0, At, Pattern, 0, At) != 0) return false;
    for (std::size_t I = At; I < At + RandomPart.size(); ++I)
        if (!IsRandomCharacter(Entry[I])) return false;
    return Entry.compare(At + RandomPart.size(), Suffix.size(), Suffix) == 0;
}

PartialFile CreatePartialFile(const std::string& Target) {
    const auto Slash = Target.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? "" : Target.substr(0, Slash + 1);
    std::string Name = Folder + PartialNamePattern(Target, NameMaxOf(FolderOf(Target)));
    const int Fd = ::mkostemps(Name.data(), static_cast<int>(Suffix.size()), O_CLOEXEC);
    if (Fd < 0) return {};
    // Held until the descriptor closes, also when the process is killed: an unlocked
    // partial file has no writer.
    ::flock(Fd, LOCK_EX | LOCK_NB);
    return {Fd, Name};
}

int SweepStalePartialFiles(const std::string& Target, std::chrono::seconds MinimumAge) {
    const std::string Folder = FolderOf(Target);
    const int FolderFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FolderFd < 0) return 0;
    DIR* Listing = ::fdopendir(FolderFd);
    if (!Listing) {
        ::close(FolderFd);
        return 0;
    }
    const ScopeExit CloseListing([Listing] { ::closedir(Listing); });
    const std::size_t NameMax = NameMaxOf(Folder);
    const std::time_t Now = std::time(nullptr);
    int Removed = 0;
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string Name = Entry->d_name;
        if (!IsPartialNameOf(Name, Target, NameMax)) continue;
        const int Fd = ::openat(FolderFd, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0) continue;
        const ScopeExit Close([Fd] { ::close(Fd); });
        struct stat Info {};
        if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_uid != ::geteuid() || Info.st_nlink != 1)
            continue;
        // A writer locks its file right after creating it; a fresh file may be in
        // that moment.
        if (Now - Info.st_mtime < MinimumAge.count()) continue;
        if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Still the file looked at, not one put under its name meanwhile.
        struct stat Named {};
        if (::fstatat(FolderFd, Name.c_str(), &Named, AT_SYMLINK_NOFOLLOW) != 0 || Named.st_dev != Info.st_dev ||
            Named.st_ino != Info.st_ino)
            continue;
        if (::unlinkat(FolderFd, Name.c_str(), 0) == 0) ++Removed;
    }
    return Removed;
}

std::optional<FileIdentity> IdentityOfName(const std::string& Path) {
    struct stat Info {};
    if (::lstat(Path.c_str(), &Info) != 0) return std::nullopt;
    return FileIdentity{Info.st_dev, Info.st_ino, Info.st_mode & S_IFMT, static_cast<long>(Info.st_ctim.tv_sec),
                        static_cast<long>(Info.st_ctim.tv_nsec)};
}

int MoveIntoPlaceByLink(const std::string& From, const std::string& To) {
    // link never replaces anything, not even a dangling link.
    if (::link(From.c_str(), To.c_str()) != 0) return errno;
    ::unlink(From.c_str());
    return 0;
}

int MoveIntoPlaceNoReplace(const std::string& From, const std::string& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int Error = errno;
    // Filesystems without the flag say so with EINVAL (or the kernel with ENOSYS).
    if (Error != EINVAL && Error != ENOSYS) return Error;
    const int Linked = MoveIntoPlaceByLink(From, To);
    if (Linked != EPERM && Linked != EOPNOTSUPP && Linked != ENOSYS) return Linked;
    // A filesystem with neither (some FUSE ones): a name found free is taken with a
    // plain rename, the best it allows.
    struct stat Info {};
    if (::lstat(To.c_str(), &Info) == 0) return EEXIST;
    return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

} // namespace vellora
