// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/InputChecks.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

// Each kind words its messages a little differently; "%s" is the path.
struct CheckMessages {
    const char* EmptySource;
    const char* MissingSource;
    const char* EmptyTarget;
    const char* ReplaceQuestion;
    const char* CannotRemove;
};

constexpr CheckMessages WordMessages{
    "Word doc file can't for empty",
    "%s Document file does not exist",
    "pdfFiles can't for empty",
    "%sFile already exists, is deleted?",
    "%s Document file already exists, cannot be removed",
};

constexpr CheckMessages PPTMessages{
    "PPT Files can't for empty",
    "%s Document file does not exist",
    "pdf Files can't for empty",
    "%sFile already exists, Is deleted?",
    "%s Document file already exists, cannot be removed",
};

constexpr CheckMessages PictureMessages{
    "Picture files can't for empty",
    "%sPicture file does not exist",
    "pdfFiles can't for empty",
    "%s File already exists, is deleted?",
    "%sDocument file already exists, cannot be removed!",
};

std::string Format(const char* Template, const std::string& Path) {
    std::string Text = Template;
    const auto At = Text.find("%s");
    if (At != std::string::npos) Text.replace(At, 2, Path);
    return Text;
}

// Whatever is at Path, links followed; false when nothing is.
bool Examine(const std::string& Path, struct stat& Info) {
    return ::stat(Path.c_str(), &Info) == 0;
}

std::string FolderOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The sentence, then the reason. The picture page's sentence ends with its own "!",
// after which the reason stands in brackets.
std::string CannotRemove(const char* Template, const std::string& Target, int SystemError) {
    std::string Text = Format(Template, Target);
    const std::string Reason = ::strerror(SystemError);
    if (!Text.empty() && (Text.back() == '!' || Text.back() == '.')) return Text + " (" + Reason + ")";
    return Text + ": " + Reason;
}

// The inode flags that forbid removing or replacing a file (or, on a folder,
// removing the names in it), as an errno: EPERM when set.
int RemovalFlags(const std::string& Path, bool Folder) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (Folder ? O_DIRECTORY : 0));
    if (Fd < 0) return 0; // not readable: the rename will tell
    const ScopeExit CloseFile([Fd] { ::close(Fd); });
    int Flags = 0;
    if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) != 0) return 0; // a filesystem without such flags
    return (Flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0 ? EPERM : 0;
}

// The mount a name (not what a link names) lies on; a file mounted over another
// name cannot be replaced.
std::optional<unsigned long long> MountOf(const std::string& Path) {
    struct statx Info {};
    if (::statx(AT_FDCWD, Path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &Info) != 0 ||
        !(Info.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return Info.stx_mnt_id;
}

// Why a new file could not take Target's place, as an errno, or 0 when it can: a
// file can be created in its folder (tried, and removed at once), neither the file
// nor its folder forbids removal, the file is not a mount point of its own, and a
// folder that only lets owners replace their files (like /tmp) holds a file of ours.
int ReplaceObstacle(const std::string& Target, const struct stat& TargetInfo) {
    const std::string Folder = FolderOf(Target);
    // A file without a name where the filesystem allows it, so that nothing can be
    // left behind; otherwise one with a name, removed at once.
    const int Unnamed = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (Unnamed >= 0) {
        ::close(Unnamed);
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
        return errno;
    } else {
        std::string Probe = Folder + "/.vellora-probe-XXXXXX";
        const int Fd = ::mkostemp(Probe.data(), O_CLOEXEC);
        if (Fd < 0) return errno;
        ::close(Fd);
        ::unlink(Probe.c_str());
    }
    // A link is replaced itself, whatever the file it points to forbids.
    struct stat NameInfo {};
    const bool Link = ::lstat(Target.c_str(), &NameInfo) == 0 && S_ISLNK(NameInfo.st_mode);
    if (const int Flags = Link ? 0 : RemovalFlags(Target, false)) return Flags;
    if (const int Flags = RemovalFlags(Folder, true)) return Flags;
    const auto TargetMount = MountOf(Target), FolderMount = MountOf(Folder);
    if (TargetMount && FolderMount && *TargetMount != *FolderMount) return EBUSY;
    struct stat FolderInfo {};
    if (::stat(Folder.c_str(), &FolderInfo) != 0) return errno;
    const bool Sticky = (FolderInfo.st_mode & S_ISVTX) != 0;
    const bool Owner = TargetInfo.st_uid == ::geteuid() || FolderInfo.st_uid == ::geteuid() || ::geteuid() == 0;
    return !Sticky || Owner ? 0 : EPERM;
}

bool Validate(const CheckMessages& Messages, const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    struct stat SourceInfo {};
    struct stat TargetInfo {};
    if (Source.empty()) throw EInputError(Messages.EmptySource);
    // Looked at, never opened: a pipe named as the source must not block the check.
    if (!Examine(Source, SourceInfo) || S_ISDIR(SourceInfo.st_mode))
        throw EInputError(Format(Messages.MissingSource, Source));
    if (!S_ISREG(SourceInfo.st_mode))
        throw EInputError(Source + " is not a file that can be converted (it is a pipe, a device or a socket)");
    if (Target.empty()) throw EInputError(Messages.EmptyTarget);
    if (!Examine(Target, TargetInfo)) return true;
    if (S_ISDIR(TargetInfo.st_mode)) throw EInputError(Target + " is a folder; choose a name for the PDF file");
    // Never replaced, whatever the answer: a device, a pipe or a socket is not a PDF.
    if (!S_ISREG(TargetInfo.st_mode))
        throw EInputError(Target +
                          " is not a regular file (it is a pipe, a device or a socket); choose another PDF file");

    // Replacing the target would delete the very file to be converted.
    if (SourceInfo.st_dev == TargetInfo.st_dev && SourceInfo.st_ino == TargetInfo.st_ino)
        throw EInputError(Target + " is the file to be converted; choose another PDF file");

    const std::string Question = Format(Messages.ReplaceQuestion, Target);
    if (!Prompt.ConfirmBox(Question, Question)) return false;
    // The old file goes only when the new one takes its place; here it is only made
    // sure that it can.
    if (const int Obstacle = ReplaceObstacle(Target, TargetInfo))
        throw EInputError(CannotRemove(Messages.CannotRemove, Target, Obstacle));
    return true;
}

} // namespace

bool ValidateWordInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(WordMessages, Source, Target, Prompt);
}

bool ValidatePPTInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(PPTMessages, Source, Target, Prompt);
}

bool ValidatePictureInput(const std::string& Source, const std::string& Target, IPrompt& Prompt) {
    return Validate(PictureMessages, Source, Target, Prompt);
}

std::string WordCannotRemove(const std::string& Target, int SystemError) {
    return CannotRemove(WordMessages.CannotRemove, Target, SystemError);
}

std::string PPTCannotRemove(const std::string& Target, int SystemError) {
    return CannotRemove(PPTMessages.CannotRemove, Target, SystemError);
}

std::string PictureCannotRemove(const std::string& Target, int SystemError) {
    return CannotRemove(PictureMessages.CannotRemove, Target, SystemError);
}

} // namespace vellora
