// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WorkFolderScope.h"

#include "convert/ConvertErrors.h"

#include "platform/system/Folders.h"
#include "platform/system/Interrupts.h"
#include "platform/system/PrivateFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vellora {

namespace {

// What stands at the lock file's place when it is not a file of ours, said as one
// sentence naming its owner and what to remove; "" when nothing stands there.
std::string ForeignLock(const std::string& Path) {
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) return {};
    const std::string What = S_ISLNK(St.st_mode) ? "a link" : S_ISREG(St.st_mode) ? "a file" : "not a file";
    if (St.st_uid == ::geteuid())
        return "The lock file " + Path + " is " + What + (S_ISREG(St.st_mode) ? " we cannot use" : "") +
               "; remove it and try again";
    std::string Owner = "user " + std::to_string(St.st_uid);
    struct passwd Entry {};
    struct passwd* Found = nullptr;
    char Buffer[4096];
    if (::getpwuid_r(St.st_uid, &Entry, Buffer, sizeof Buffer, &Found) == 0 && Found && Found->pw_name)
        Owner = std::string(Found->pw_name) + " (user " + std::to_string(St.st_uid) + ")";
    return "The lock file " + Path + " is " + What + " belonging to " + Owner +
           ", not to you; it must be removed (by " + Owner.substr(0, Owner.find(" (")) +
           " or an administrator) before you convert";
}

} // namespace

// Conversions sharing a working folder must not overlap: one would empty the folder
// under the other's feet (two scripts converting at once). The lock is a file beside
// the folder, since the folder itself is deleted and made anew.
class WorkFolderLock {
public:
    WorkFolderLock(std::string Folder, const std::function<void()>& OnWait) {
        while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
        const std::string Path = Folder + ".lock";
        Fd_ = ::open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd_ < 0) {
            const int Error = errno;
            if (std::string Foreign = ForeignLock(Path); !Foreign.empty()) throw EConvertError(Foreign);
            throw EConvertError("Cannot lock the working folder (" + Path + "): " + std::strerror(Error));
        }
        struct stat St {};
        if (::fstat(Fd_, &St) != 0 || !S_ISREG(St.st_mode) || St.st_uid != ::geteuid()) {
            ::close(Fd_);
            const std::string Foreign = ForeignLock(Path);
            throw EConvertError(Foreign.empty() ? "The lock file " + Path + " is not ours; remove it and try again"
                                                : Foreign);
        }
        if (::flock(Fd_, LOCK_EX | LOCK_NB) == 0) return;
        if (OnWait) OnWait();
        while (::flock(Fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~WorkFolderLock() { ::close(Fd_); }
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

private:
    int Fd_ = -1;
};

std::string DefaultWorkFolder() {
    return GetTempDirectory() + "Paltrigo-" + std::to_string(::geteuid()) + "/";
}

WorkFolderScope::WorkFolderScope(std::string WorkFolder, std::vector<std::string> Keep,
                                 const std::function<void()>& OnWait)
    : Folder_(std::move(WorkFolder)), Keep_(std::move(Keep)) {
    if (Folder_.empty()) throw EConvertError("No working folder was set for the conversion");
    Lock_ = std::make_unique<WorkFolderLock>(Folder_, OnWait);
    // Emptying a folder that is not ours could delete another user's files.
    CheckPrivateFolder(Folder_);
    DeleteFolderTreeExcept(Folder_, Keep_);
    // An interruption never finds the folder made and its removal not yet registered.
    const InterruptHold Hold;
    EnsurePrivateFolder(Folder_);
    Cleanup_ =
        std::make_unique<InterruptCleanup>([Folder = Folder_, Kept = Keep_] { DeleteFolderTreeExcept(Folder, Kept); });
}

WorkFolderScope::~WorkFolderScope() {
    DeleteFolderTreeExcept(Folder_, Keep_);
}

} // namespace vellora
