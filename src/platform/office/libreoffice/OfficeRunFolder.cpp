// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeRunFolder.h"

#include "platform/office/libreoffice/OfficePipes.h"
#include "platform/office/libreoffice/OfficeProcess.h"
#include "platform/office/libreoffice/OfficeProcessProbes.h"
#include "platform/system/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

namespace vellora {
namespace fs = std::filesystem;

std::string OfficeTempFolderOf(const OfficeOptions& Options) {
    // Made absolute: the office runs in another folder than ours and gets its
    // paths as URLs.
    std::string Folder = Options.RootFolder;
    if (Folder.empty()) {
        const char* Tmp = std::getenv("TMPDIR");
        Folder = Tmp && *Tmp ? Tmp : "/tmp";
    }
    std::error_code Ec;
    const fs::path Absolute = fs::absolute(Folder, Ec);
    if (!Ec) Folder = Absolute.lexically_normal().string();
    while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
    return Folder;
}

std::string OfficeRootOf(const OfficeOptions& Options) {
    std::string Root = OfficeTempFolderOf(Options);
    // One per user: a shared /tmp must not let others plant links or read what
    // the office writes about the documents.
    if (Options.RootFolder.empty()) Root += "/vellora-office-" + std::to_string(getuid());
    return Root + "/";
}

OfficeFolderError OfficeStartFailure(const std::string& TempFolder, int Error) {
    switch (Error) {
    case ENOSPC:
    case EDQUOT: return OfficeFolderError("Cannot start the office: the disk that holds " + TempFolder + " is full");
    case EACCES:
    case EPERM:
    case EROFS:
        return OfficeFolderError("Cannot start the office: the temporary folder " + TempFolder + " is not writable");
    default:
        return OfficeFolderError("Cannot start the office: its files cannot be written in " + TempFolder + " (" +
                                 std::strerror(Error) + ")");
    }
}

std::string OfficeFileUrl(const std::string& Path) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Url = "file://";
    for (unsigned char C : Path) {
        if (std::isalnum(C) || C == '/' || C == '-' || C == '.' || C == '_' || C == '~') {
            Url += static_cast<char>(C);
        } else {
            Url += '%';
            Url += Hex[C >> 4];
            Url += Hex[C & 15];
        }
    }
    return Url;
}

std::string OfficePipePath(const std::string& PipeName) {
    return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + PipeName;
}

std::string OfficePipeNameFor(const std::string& Leaf) {
    return "vellora_" + Leaf;
}

std::string OfficePipeRecordIn(const std::string& Folder) {
    return Folder + "pipes";
}

std::string UniqueRunLeaf() {
    static std::atomic<unsigned> Counter{0};
    std::random_device Random;
    std::ostringstream Name;
    Name << getpid() << '-' << Counter++ << '-' << std::hex << Random();
    return Name.str();
}

std::string OfficeProcess::RootFolderOf(const OfficeOptions& Options) {
    return OfficeRootOf(Options);
}

namespace {

// Whether the disk holding Folder has less room than the office needs to go on:
// a new profile takes a few megabytes, and a write that failed for want of room
// leaves less than that.
bool DiskIsFull(const std::string& Folder) {
    struct statvfs Disk {};
    if (::statvfs(Folder.c_str(), &Disk) != 0) return false;
    constexpr unsigned long long Needed = 4ull << 20;
    return static_cast<unsigned long long>(Disk.f_bavail) * Disk.f_frsize < Needed;
}

} // namespace

std::string OfficeProcess::StartTrouble() const {
    if (!DiskIsFull(Options_.RootFolder)) return {};
    return "Cannot start the office: the disk that holds " + TempFolder_ + " is full";
}

std::string OfficeProcess::FullDiskWhile(const std::string& What) const {
    if (!DiskIsFull(Options_.RootFolder)) return {};
    return "The office could not finish " + What + ": the disk that holds " + TempFolder_ + " is full";
}

std::string OfficeProcess::CopyIn(const std::string& Path) {
    if (Folder_.empty()) throw OfficeError("The office is not running to open " + Path);
    // Under its own name, which the office's type detection and titles go by.
    const std::string Copy =
        Folder_ + "documents/" + std::to_string(++DocumentsCopied_) + "/" + fs::path(Path).filename().string();
    std::error_code Ec;
    fs::create_directories(fs::path(Copy).parent_path(), Ec);
    if (!Ec) fs::copy_file(Path, Copy, Ec);
    if (Ec) {
        if (Ec.value() == ENOSPC || Ec.value() == EDQUOT)
            throw OfficeError("Cannot convert " + Path + ": the disk that holds " + TempFolder_ + " is full");
        throw OfficeError("Cannot copy " + Path + " for the office: " + Ec.message());
    }
    return Copy;
}

void OfficeProcess::SweepLeftovers(const std::string& Root) {
    std::error_code Ec;
    for (const auto& Entry : fs::directory_iterator(Root, Ec)) {
        const std::string Leaf = Entry.path().filename().string();
        const std::string Folder = Entry.path().string() + "/";
        if (Leaf.starts_with("new-")) {
            // Half-built by a run killed while starting. Its lock, once named, is held
            // by the run building it while that lives; before that it is young.
            const int Fd = ::open((Folder + "lock").c_str(), O_RDWR | O_CLOEXEC);
            const bool Abandoned = Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
            auto Age = fs::file_time_type::clock::now() - fs::last_write_time(Entry.path(), Ec);
            if (Abandoned || (!Ec && Age > std::chrono::minutes(1))) fs::remove_all(Entry.path(), Ec);
            if (Fd >= 0) ::close(Fd);
            continue;
        }
        if (!Leaf.starts_with("run-")) continue;
        const int Fd = ::open((Folder + "lock").c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0) continue;
        const bool Stale = ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
        if (Stale) {
            // An office of that run may have outlived it; kill it only when its
            // command line names this very folder, so nothing else is touched.
            const pid_t Pid = std::atoi(ReadWholeFile(Folder + "office.pid").c_str());
            bool Killed = false;
            // The pipe name is matched whole: another run's may begin with it.
            if (Pid > 1 && (CommandLineHolds(Pid, Folder + "profile") ||
                            CommandLineHolds(Pid, "name=" + OfficePipeNameFor(Leaf) + ";")))
                Killed = ::kill(Pid, SIGKILL) == 0;
            fs::remove(OfficePipePath(OfficePipeNameFor(Leaf)), Ec);
            // An office just killed lets go of its pipes a moment later.
            RemoveRecordedPipes(OfficePipeRecordIn(Folder), Killed ? std::chrono::seconds(2) : std::chrono::seconds(0));
            fs::remove_all(Entry.path(), Ec);
        }
        ::close(Fd);
    }
}

} // namespace vellora
