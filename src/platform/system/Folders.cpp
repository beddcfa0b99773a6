// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Folders.h"
#include "platform/system/Text.h"

#include "platform/system/PlatformError.h"
#include "platform/system/WindowsVersion.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

namespace vellora {

namespace {

std::string WithTrailingSlash(std::string Path) {
    if (Path.empty() || Path.back() != '/') Path += '/';
    return Path;
}

// Names in a folder, without "." and "..", sorted; empty when the folder cannot be read.
std::vector<std::string> ListNames(DIR* Dir) {
    std::vector<std::string> Names;
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string Name = Entry->d_name;
        if (Name != "." && Name != "..") Names.push_back(Name);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Files to spare, by device and inode, so that a path spelt differently still matches.
using FileIds = std::set<std::pair<dev_t, ino_t>>;

struct EmptyResult {
    bool Ok = true;    // everything not spared was removed
    bool Kept = false; // something was spared, so the folder itself must stay
};

// Empties the folder open as DirFd (sparing Keep) and closes it; stops at the first
// entry that cannot be removed. Works relative to the open folder so that no path is
// resolved twice and no link is followed.
EmptyResult EmptyFolderAt(int DirFd, const FileIds& Keep) {
    // Give ourselves write and search rights on folders we own, as clearing a
    // read-only attribute would.
    struct stat Self {};
    if (::fstat(DirFd, &Self) == 0 && (Self.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        ::fchmod(DirFd, Self.st_mode | S_IRUSR | S_IWUSR | S_IXUSR);

    DIR* Dir = ::fdopendir(DirFd);
    if (!Dir) {
        ::close(DirFd);
        return {false, false};
    }
    EmptyResult Result;
    for (const auto& Name : ListNames(Dir)) {
        struct stat St {};
        if (::fstatat(DirFd, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) {
            Result.Ok = false;
            break;
        }
        if (Keep.count({St.st_dev, St.st_ino}) != 0) {
            Result.Kept = true;
            continue;
        }
        if (S_ISDIR(St.st_mode)) {
            const int Child = ::openat(DirFd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const EmptyResult Inner = Child < 0 ? EmptyResult{false, false} : EmptyFolderAt(Child, Keep);
            Result.Kept = Result.Kept || Inner.Kept;
            if (!Inner.Ok || (!Inner.Kept && ::unlinkat(DirFd, Name.c_str(), AT_REMOVEDIR) != 0)) {
                Result.Ok = false;
                break;
            }
        } else if (::unlinkat(DirFd, Name.c_str(), 0) != 0) {
            Result.Ok = false;
            break;
        }
    }
    ::closedir(Dir);
    return Result;
}

void FindIn(const std::string& Folder, std::vector<std::string>& List, const std::string& UpperExt, bool Recursive) {
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir) return;
    const auto Names = ListNames(Dir);
    ::closedir(Dir);
    for (const auto& Name : Names) {
        if (Name[0] == '.') continue;
        const std::string Path = Folder + Name;
        struct stat St {};
        if (Recursive && ::lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode))
            FindIn(Path + "/", List, UpperExt, Recursive);
        if (Path.size() >= 4 && UpperAscii(Path.substr(Path.size() - 4)) == UpperExt) List.push_back(Path);
    }
}

} // namespace

std::string GetTempDirectory() {
    const char* Tmp = std::getenv("TMPDIR");
    std::string Folder = Tmp && *Tmp ? Tmp : "/tmp";
    // Made absolute now: the office runs in another folder and would read a relative
    // one against that.
    if (Folder[0] != '/') {
        std::error_code Ec;
        const auto Absolute = std::filesystem::absolute(Folder, Ec);
        if (!Ec) Folder = Absolute.lexically_normal().string();
    }
    return WithTrailingSlash(Folder);
}

std::string GetAppDirectory() {
    std::string Buffer(4096, '\0');
    const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
    if (N <= 0 || static_cast<std::size_t>(N) >= Buffer.size())
        throw ESystemError("Cannot find the program's folder (/proc/self/exe is unreadable)");
    Buffer.resize(static_cast<std::size_t>(N));
    return Buffer.substr(0, Buffer.find_last_of('/') + 1);
}

std::string GetSystemOrAppDirectory() {
    if (UpperAscii(GetWindowsVersionName()) == "WINDOWS 7") return GetAppDirectory();
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    if (Config && *Config == '/') return WithTrailingSlash(Config) + "vellora/";
    const char* Home = std::getenv("HOME");
    return WithTrailingSlash(Home && *Home ? Home : "/") + ".config/vellora/";
}

void FindFilesByExt(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext, bool Recursive) {
    FindIn(WithTrailingSlash(Folder), List, UpperAscii(Ext), Recursive);
}

int DeleteFolderTree(const std::string& Folder) {
    return DeleteFolderTreeExcept(Folder, {});
}

int DeleteFolderTreeExcept(const std::string& Folder, const std::vector<std::string>& Keep) {
    std::string Path = Folder;
    while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
    if (Path.empty()) return -1;
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) return errno == ENOENT ? 0 : -1;
    if (S_ISLNK(St.st_mode)) return ::unlink(Path.c_str()) == 0 ? 0 : -1;
    if (!S_ISDIR(St.st_mode)) return -1;

    FileIds KeptIds;
    for (const auto& File : Keep) {
        // Both the name itself and, when it is a link, the file it leads to.
        struct stat Kept {};
        if (::lstat(File.c_str(), &Kept) == 0) KeptIds.insert({Kept.st_dev, Kept.st_ino});
        if (::stat(File.c_str(), &Kept) == 0) KeptIds.insert({Kept.st_dev, Kept.st_ino});
    }
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) return -1;
    const EmptyResult Result = EmptyFolderAt(Fd, KeptIds);
    if (!Result.Ok) return -1;
    if (Result.Kept) return 0;
    return ::rmdir(Path.c_str()) == 0 ? 0 : -1;
}

} // namespace vellora
