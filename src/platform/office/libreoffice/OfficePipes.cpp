// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficePipes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <rtl/digest.h>

namespace vellora {

namespace {

// One row of /proc/net/unix that names a path.
struct UnixSocket {
    // Joins the two sources: the same number stands in the links under /proc/<pid>/fd.
    unsigned long Inode = 0;
    bool Listening = false;
    std::string Path;
};

// Set in a listening socket's flags (the kernel's __SO_ACCEPTCON).
constexpr unsigned long AcceptsConnections = 0x10000;

// The whole text must be a number: "12x" fails because End stops at the x. Twenty characters are
// enough for the largest 64-bit value in decimal.
bool ParseNumber(const std::string& Text, int Base, unsigned long& Value) {
    if (Text.empty() || Text.size() > 20) return false;
    char* End = nullptr;
    Value = std::strtoul(Text.c_str(), &End, Base);
    return End && *End == '\0';
}

// Rows are "Num RefCount Protocol Flags Type St Inode [Path]"; the path is the
// rest of the row after one space, since a name may itself hold spaces.
bool ParseRow(const std::string& Row, UnixSocket& Socket) {
    std::size_t At = 0;
    std::string Fields[7];
    for (auto& Field : Fields) {
        At = Row.find_first_not_of(' ', At);
        if (At == std::string::npos) return false;
        // The last field of a row without a path ends at the row's end, where find gives npos.
        const std::size_t End = std::min(Row.find(' ', At), Row.size());
        Field = Row.substr(At, End - At);
        At = End;
    }
    unsigned long Flags = 0;
    // Flags are hexadecimal and the inode decimal: "00010000" has just the AcceptsConnections bit,
    // so that socket is listening.
    if (!ParseNumber(Fields[3], 16, Flags) || !ParseNumber(Fields[6], 10, Socket.Inode)) return false;
    Socket.Listening = (Flags & AcceptsConnections) != 0;
    // At stands on the space after the inode. Skipping exactly one keeps spaces that belong to the
    // path; a socket without a path gets an empty one, which ReadUnixSockets drops.
    Socket.Path = At < Row.size() ? Row.substr(At + 1) : std::string();
    return true;
}

// Every path-bound Unix socket of a network namespace (ours, or that of the
// process whose /proc folder is given), or nothing when /proc cannot tell.
bool ReadUnixSockets(std::vector<UnixSocket>& Sockets, const std::string& Proc = "/proc/self") {
    std::ifstream In(Proc + "/net/unix");
    if (!In) return false;
    std::string Row;
    // A listing without even a header counts as unreadable, so RemoveRecordedPipes does not take
    // it to mean that no socket is held.
    if (!std::getline(In, Row)) return false; // the header
    while (std::getline(In, Row)) {
        UnixSocket Socket;
        if (ParseRow(Row, Socket) && !Socket.Path.empty()) Sockets.push_back(std::move(Socket));
    }
    return true;
}

// Inodes of the sockets among Pid's open descriptors.
std::set<unsigned long> SocketInodesOf(pid_t Pid) {
    // Stays empty when the process has gone or its descriptors may not be read.
    std::set<unsigned long> Inodes;
    const std::string Folder = "/proc/" + std::to_string(Pid) + "/fd/";
    DIR* Dir = ::opendir(Folder.c_str());
    if (!Dir) return Inodes;
    while (const dirent* Entry = ::readdir(Dir)) {
        char Target[64];
        // readlink adds no terminating zero, so the text is built from Length.
        const ssize_t Length = ::readlink((Folder + Entry->d_name).c_str(), Target, sizeof Target - 1);
        if (Length <= 0) continue;
        const std::string Link(Target, static_cast<std::size_t>(Length));
        const std::string Prefix = "socket:[";
        if (!Link.starts_with(Prefix) || !Link.ends_with("]")) continue;
        unsigned long Inode = 0;
        // "socket:[12345]" has 14 characters; less the 8 of the prefix and the closing bracket, 5
        // digits remain.
        if (ParseNumber(Link.substr(Prefix.size(), Link.size() - Prefix.size() - 1), 10, Inode)) Inodes.insert(Inode);
    }
    ::closedir(Dir);
    return Inodes;
}

std::string OurPipePrefix() {
    // The underscore after the id keeps user 100 from matching the pipes of user 1000.
    return "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_";
}

} // namespace

std::string SingleInstancePipePath(const std::string& ProfileUrl) {
    std::vector<sal_uInt8> Utf16;
    // Widens each byte to UTF-16LE, "f" becoming 66 00, which is right only for ASCII.
    for (const unsigned char C : ProfileUrl) {
        Utf16.push_back(C);
        Utf16.push_back(0);
    }
    sal_uInt8 Digest[RTL_DIGEST_LENGTH_MD5] = {};
    rtl_digest_MD5(Utf16.data(), static_cast<sal_uInt32>(Utf16.size()), Digest, sizeof Digest);
    static const char Hex[] = "0123456789abcdef";
    std::string Name = OurPipePrefix() + "SingleOfficeIPC_";
    for (const sal_uInt8 Byte : Digest) {
        // The high digit is left out when it is zero: byte 0x0a adds "a", while 0xa0 adds "a0".
        // The name's length therefore varies, and padding it would name a different pipe.
        if (Byte >= 16) Name += Hex[Byte >> 4];
        Name += Hex[Byte & 15];
    }
    return Name;
}

bool IsOurPipePath(const std::string& Path) {
    const std::string Prefix = OurPipePrefix();
    // A Unix socket address holds 108 bytes including the final zero, so no longer path can be a
    // pipe. The bare prefix without a name is refused too.
    if (!Path.starts_with(Prefix) || Path.size() == Prefix.size() || Path.size() > 107) return false;
    // A slash would lead out of /tmp itself, and a newline would split the path in the record
    // file, which holds one a line.
    return Path.find_first_of("/\n", Prefix.size()) == std::string::npos;
}

std::vector<std::string> ListeningPipesOf(pid_t Pid) {
    std::vector<std::string> Paths;
    if (Pid <= 0) return Paths;
    // Descriptors tell which sockets the process holds but not their paths, and the socket table
    // the reverse, so the two are matched by inode.
    const auto Inodes = SocketInodesOf(Pid);
    std::vector<UnixSocket> Sockets;
    // The office may run in a network namespace of its own, which lists its sockets.
    if (Inodes.empty() || !ReadUnixSockets(Sockets, "/proc/" + std::to_string(Pid))) return Paths;
    for (const auto& Socket : Sockets)
        if (Socket.Listening && Inodes.contains(Socket.Inode) && IsOurPipePath(Socket.Path) &&
            std::find(Paths.begin(), Paths.end(), Socket.Path) == Paths.end())
            Paths.push_back(Socket.Path);
    return Paths;
}

void RecordPipes(const std::string& File, const std::vector<std::string>& Paths) {
    // Replaces what was recorded, so a caller that wants to add paths must read the old ones
    // first.
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    for (const auto& Path : Paths) Out << Path << '\n';
}

std::vector<std::string> RecordedPipes(const std::string& File) {
    std::vector<std::string> Paths;
    std::ifstream In(File, std::ios::binary);
    std::string Path;
    while (std::getline(In, Path))
        if (!Path.empty()) Paths.push_back(Path);
    return Paths;
}

void RemoveRecordedPipes(const std::string& File, std::chrono::milliseconds Patience) {
    std::vector<std::string> Left;
    for (const auto& Path : RecordedPipes(File)) {
        struct stat Info {};
        // The record is only a list of candidates, each checked by name and type. lstat looks at
        // the entry itself, so a symbolic link to a socket does not pass.
        if (IsOurPipePath(Path) && ::lstat(Path.c_str(), &Info) == 0 && S_ISSOCK(Info.st_mode)) Left.push_back(Path);
    }
    const auto Until = std::chrono::steady_clock::now() + Patience;
    while (!Left.empty()) {
        std::vector<UnixSocket> Sockets;
        // When /proc cannot say who holds what, nothing is removed.
        if (!ReadUnixSockets(Sockets)) return;
        std::vector<std::string> Held;
        for (const auto& Path : Left) {
            // Any socket bound to the path counts as use, listening or not.
            const bool InUse = std::any_of(Sockets.begin(), Sockets.end(),
                                           [&](const UnixSocket& Socket) { return Socket.Path == Path; });
            if (InUse) {
                Held.push_back(Path);
                continue;
            }
            struct stat Info {};
            // Looked at again because the entry may have changed during the waits since the first
            // check.
            if (::lstat(Path.c_str(), &Info) == 0 && S_ISSOCK(Info.st_mode)) ::unlink(Path.c_str());
        }
        // Only paths still held go into the next pass. With no Patience there is a single pass;
        // with 50 ms, passes start at about 0, 20, 40 and 60 ms, and the last one returns whatever
        // is left.
        Left.swap(Held);
        if (Left.empty() || std::chrono::steady_clock::now() >= Until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace vellora
