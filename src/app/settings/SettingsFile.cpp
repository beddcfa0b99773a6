// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/settings/SettingsErrors.h"
#include "platform/system/Folders.h"
#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

// Loads and replaces the settings file as a plain block of bytes, whatever they mean. Loading
// opens the path once and then examines the open descriptor, so the checks and the reads concern
// the same file. Saving fills a temporary file and renames it into place, with scope guards that
// clean up on every way out. A missing file is a normal result when loading; other failures throw
// ESettingsError with the path and a reason.
constexpr std::size_t MaxSettingsFileSize = 16 * 1024 * 1024;

std::string Cause(int Error) {
    return std::strerror(Error);
}

std::string Damaged(const std::string& Path, const std::string& Why) {
    return "The settings file " + Path + " is damaged (" + Why + "); the window starts with its usual settings";
}

// "dazo.set" gives "." and "/dazo.set" gives "/", where cutting at the slash would leave an empty
// name.
std::string FolderOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

void WriteAllOrThrow(int Fd, const std::string& Bytes, const std::string& Path) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        // A signal arrived before anything was written, so the same bytes are tried again. A write
        // may also take fewer bytes than asked, and the loop then goes on from Done.
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) throw ESettingsError("The settings could not be saved to " + Path + ": " + Cause(errno));
        Done += static_cast<std::size_t>(N);
    }
}

} // namespace

std::string GetSettingsFileName() {
    return GetSystemOrAppDirectory() + "dazo.set";
}

std::optional<std::string> ReadSettingsFile(const std::string& Path) {
    // Opened without blocking, so a pipe or a device put in its place cannot hold up
    // the window's start; looked at before anything is read.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == EISDIR) throw ESettingsError(Damaged(Path, "it is a folder"));
        throw ESettingsError("The settings file " + Path + " could not be opened: " + Cause(errno));
    }
    const ScopeExit Close([Fd] { ::close(Fd); });
    struct stat St {};
    if (::fstat(Fd, &St) != 0)
        throw ESettingsError("The settings file " + Path + " could not be read: " + Cause(errno));
    // Opening a folder for reading usually succeeds, so it is recognized here rather than by the
    // error from open.
    if (S_ISDIR(St.st_mode)) throw ESettingsError(Damaged(Path, "it is a folder"));
    if (!S_ISREG(St.st_mode)) throw ESettingsError(Damaged(Path, "it is a pipe, a device or a socket, not a file"));
    if (static_cast<std::uint64_t>(St.st_size) > MaxSettingsFileSize)
        throw ESettingsError(Damaged(Path, "it is far larger than any settings file"));
    std::string Bytes;
    char Buffer[65536];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) throw ESettingsError("The settings file " + Path + " could not be read: " + Cause(errno));
        if (N == 0) break;
        Bytes.append(Buffer, static_cast<std::size_t>(N));
        // A file that grows while it is read.
        if (Bytes.size() > MaxSettingsFileSize)
            throw ESettingsError(Damaged(Path, "it is far larger than any settings file"));
    }
    return Bytes;
}

void SaveSettingsFile(const std::string& Path, const std::string& Bytes) {
    const std::string Folder = FolderOf(Path);
    std::error_code Ec;
    if (!std::filesystem::is_directory(Folder, Ec)) {
        // Missing parents are created as well, but the mode below is set on the last folder only.
        // If creation fails, Ec is set, the mode is left alone and the error is thrown.
        std::filesystem::create_directories(Folder, Ec);
        // Our own folder is the user's alone.
        if (!Ec) ::chmod(Folder.c_str(), 0700);
        if (Ec) throw ESettingsError("The settings could not be saved to " + Path + ": " + Ec.message());
    }
    // The temporary file lies in the target's own folder because rename cannot move a file across
    // file systems.
    std::string Temporary = Path + ".XXXXXX";
    // mkstemp writes the chosen name over the six X characters, so it needs a writable buffer
    // ending in a zero byte. The file it creates is readable and writable by its owner only, and
    // keeps that mode after the rename.
    std::vector<char> Name(Temporary.begin(), Temporary.end());
    Name.push_back('\0');
    const int Fd = ::mkstemp(Name.data());
    if (Fd < 0) throw ESettingsError("The settings could not be saved to " + Path + ": " + Cause(errno));
    Temporary = Name.data();
    bool Renamed = false;
    // The guard looks at Renamed when it runs, not when it is made, so setting the flag after the
    // rename is what keeps it from deleting anything.
    const ScopeExit Remove([&] {
        if (!Renamed) ::unlink(Temporary.c_str());
    });
    {
        const ScopeExit Close([Fd] { ::close(Fd); });
        WriteAllOrThrow(Fd, Bytes, Path);
        // Without this flush, a crash soon after the rename could leave the settings name on a
        // file whose data never reached the disk.
        if (::fsync(Fd) != 0) throw ESettingsError("The settings could not be saved to " + Path + ": " + Cause(errno));
    }
    if (::rename(Temporary.c_str(), Path.c_str()) != 0)
        throw ESettingsError("The settings could not be saved to " + Path + ": " + Cause(errno));
    Renamed = true;
}

} // namespace vellora
