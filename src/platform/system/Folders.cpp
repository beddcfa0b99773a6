#include "platform/system/Folders.h"

#include "platform/system/WindowsVersion.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace vellora {

namespace {

std::string WithTrailingSlash(std::string Path) {
    if (Path.empty() || Path.back() != '/') Path += '/';
    return Path;
}

std::string Upper(std::string Text) {
    for (auto& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

// Names in a folder, without "." and "..", sorted; empty when the folder cannot be read.
std::vector<std::string> ListNames(DIR* Dir) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(Dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Files to spare, by device and inode, so that a path spelt differently still matches.
using FileIds = std::set<std::pair<dev_t, ino_t>>;

struct EmptyResult {
    bool ok = true;   // everything not spared was removed
    bool kept = false; // something was spared, so the folder itself must stay
};

// Empties the folder open as DirFd (sparing Keep) and closes it; stops at the first
// entry that cannot be removed. Works relative to the open folder so that no path is
// resolved twice and no link is followed.
EmptyResult EmptyFolderAt(int DirFd, const FileIds& Keep) {
    // Give ourselves write and search rights on folders we own, as clearing a
    // read-only attribute would.
    struct stat self {};
    if (::fstat(DirFd, &self) == 0 && (self.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        ::fchmod(DirFd, self.st_mode | S_IRUSR | S_IWUSR | S_IXUSR);

    DIR* dir = ::fdopendir(DirFd);
    if (!dir) {
        ::close(DirFd);
        return {false, false};
    }
    EmptyResult result;
    for (const auto& name : ListNames(dir)) {
        struct stat st {};
        if (::fstatat(DirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            result.ok = false;
            break;
        }
        if (Keep.count({st.st_dev, st.st_ino}) != 0) {
            result.kept = true;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(DirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const EmptyResult inner = child < 0 ? EmptyResult{false, false} : EmptyFolderAt(child, Keep);
            result.kept = result.kept || inner.kept;
            if (!inner.ok || (!inner.kept && ::unlinkat(DirFd, name.c_str(), AT_REMOVEDIR) != 0)) {
                result.ok = false;
                break;
            }
        } else if (::unlinkat(DirFd, name.c_str(), 0) != 0) {
            result.ok = false;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

void FindIn(const std::string& Folder, std::vector<std::string>& List, const std::string& UpperExt,
            bool Recursive) {
    DIR* dir = ::opendir(Folder.c_str());
    if (!dir) return;
    const auto names = ListNames(dir);
    ::closedir(dir);
    for (const auto& name : names) {
        if (name[0] == '.') continue;
        const std::string path = Folder + name;
        struct stat st {};
        if (Recursive && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            FindIn(path + "/", List, UpperExt, Recursive);
        if (path.size() >= 4 && Upper(path.substr(path.size() - 4)) == UpperExt) List.push_back(path);
    }
}

} // namespace

std::string GetTempDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return WithTrailingSlash(tmp && *tmp ? tmp : "/tmp");
}

std::string GetAppDirectory() {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        throw std::runtime_error("Cannot find the program's folder (/proc/self/exe is unreadable)");
    buffer.resize(static_cast<std::size_t>(n));
    return buffer.substr(0, buffer.find_last_of('/') + 1);
}

std::string GetSystemOrAppDirectory() {
    if (Upper(GetWindowsVersionName()) == "WINDOWS 7") return GetAppDirectory();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return WithTrailingSlash(config) + "vellora/";
    const char* home = std::getenv("HOME");
    return WithTrailingSlash(home && *home ? home : "/") + ".config/vellora/";
}

void FindFilesByExt(const std::string& Folder, std::vector<std::string>& List, const std::string& Ext,
                    bool Recursive) {
    FindIn(WithTrailingSlash(Folder), List, Upper(Ext), Recursive);
}

int DeleteFolderTree(const std::string& Folder) {
    return DeleteFolderTreeExcept(Folder, {});
}

int DeleteFolderTreeExcept(const std::string& Folder, const std::vector<std::string>& Keep) {
    std::string path = Folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return -1;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : -1;
    if (S_ISLNK(st.st_mode)) return ::unlink(path.c_str()) == 0 ? 0 : -1;
    if (!S_ISDIR(st.st_mode)) return -1;

    FileIds keep;
    for (const auto& file : Keep) {
        // Both the name itself and, when it is a link, the file it leads to.
        struct stat kept {};
        if (::lstat(file.c_str(), &kept) == 0) keep.insert({kept.st_dev, kept.st_ino});
        if (::stat(file.c_str(), &kept) == 0) keep.insert({kept.st_dev, kept.st_ino});
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    const EmptyResult result = EmptyFolderAt(fd, keep);
    if (!result.ok) return -1;
    if (result.kept) return 0;
    return ::rmdir(path.c_str()) == 0 ? 0 : -1;
}

} // namespace vellora
