// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf/PdfErrors.h"
#include "platform/system/ScopeExit.h"

namespace vellora {

namespace {

std::string SystemReason(int Error) {
    return std::strerror(Error);
}

// The permissions a file created with mode 0666 would get, since a temporary file is
// created private. Read from /proc: asking umask() for it would change it for every
// thread for a moment.
mode_t NewFileMode() {
    mode_t Mask = 022;
    if (std::FILE* Status = std::fopen("/proc/self/status", "re")) {
        char Line[256];
        while (std::fgets(Line, sizeof Line, Status))
            if (std::strncmp(Line, "Umask:", 6) == 0) Mask = static_cast<mode_t>(std::strtoul(Line + 6, nullptr, 8));
        std::fclose(Status);
    }
    return 0666 & ~Mask & 0777;
}

std::string FolderOf(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : FileName.substr(0, Slash);
}

} // namespace

TPDFFileSink::TPDFFileSink(const std::string& FileName, TTargetPlacement Placement)
    : FileName_(FileName), Placement_(std::move(Placement)) {
    SweepStalePartialFiles(FileName);
    // A hidden name in the target's own folder, so the final rename puts it in place
    // in one step; created exclusively, never through a link.
    PartialFile File = CreatePartialFile(FileName);
    if (File.Fd < 0) throw EFileError("Cannot create file \"" + FileName + "\": " + SystemReason(errno));
    Fd_ = File.Fd;
    TemporaryName_ = std::move(File.Name);
    ::fchmod(Fd_, NewFileMode());
}

TPDFFileSink::~TPDFFileSink() {
    if (!Committed_) ::unlink(TemporaryName_.c_str());
    if (Fd_ >= 0) ::close(Fd_);
}

void TPDFFileSink::Write(const char* Data, std::size_t Length) {
    while (Length > 0) {
        const ssize_t Done = ::write(Fd_, Data, Length);
        if (Done < 0) {
            if (errno == EINTR) continue;
            throw EFileError("Cannot write file \"" + FileName_ + "\": " + SystemReason(errno));
        }
        Data += Done;
        Length -= static_cast<std::size_t>(Done);
    }
}

int TPDFFileSink::PutInPlace() {
    if (Placement_.BeforePlacing) Placement_.BeforePlacing();
    const auto Rename = [this] { return ::rename(TemporaryName_.c_str(), FileName_.c_str()) == 0 ? 0 : errno; };
    if (Placement_.ReplaceAnything) return Rename();
    const std::optional<FileIdentity> There = IdentityOfName(FileName_);
    if (!There) return MoveIntoPlaceNoReplace(TemporaryName_, FileName_);
    return Placement_.Agreed && *There == *Placement_.Agreed ? Rename() : EEXIST;
}

void TPDFFileSink::Close() {
    if (Fd_ < 0) return;
    // The descriptor, and with it the lock that tells a later run this file is being
    // written, stays open until the file is in place.
    const int Fd = Fd_;
    const ScopeExit CloseFile([this, Fd] {
        ::close(Fd);
        Fd_ = -1;
    });
    // On the disk before it takes the old file's place, so a crash cannot leave a
    // target that is empty or cut short.
    if (::fsync(Fd) != 0) throw EFileError("Cannot write file \"" + FileName_ + "\": " + SystemReason(errno));
    const int Error = PutInPlace();
    if (Error == EEXIST)
        throw EFileError("A file appeared at " + FileName_ +
                         " during the conversion; it was left as it is and the new PDF was not saved");
    if (Error != 0)
        throw ETargetNotReplaced("Cannot replace file \"" + FileName_ + "\": " + SystemReason(Error), Error);
    Committed_ = true;
    // The new name on the disk too; a folder that cannot be synced changes nothing.
    const int FolderFd = ::open(FolderOf(FileName_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FolderFd >= 0) {
        ::fsync(FolderFd);
        ::close(FolderFd);
    }
}

TPDFOutput::TPDFOutput(std::unique_ptr<IPDFSink> Sink) : Sink_(std::move(Sink)) {
    Buffer_.reserve(BufferSize);
}

void TPDFOutput::Write(std::string_view Bytes) {
    Write(Bytes.data(), Bytes.size());
}

void TPDFOutput::Write(const void* Data, std::size_t Length) {
    const auto* Bytes = static_cast<const char*>(Data);
    if (Buffer_.size() + Length > BufferSize) {
        Flush();
        if (Length >= BufferSize) {
            // Large blocks (image data) go straight through instead of being copied.
            Sink_->Write(Bytes, Length);
            Position_ += Length;
            return;
        }
    }
    Buffer_.append(Bytes, Length);
    Position_ += Length;
}

void TPDFOutput::Flush() {
    if (Buffer_.empty()) return;
    Sink_->Write(Buffer_.data(), Buffer_.size());
    Buffer_.clear();
}

void TPDFOutput::Close() {
    Flush();
    Sink_->Close();
}

} // namespace vellora
