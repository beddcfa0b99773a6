#include "pdf/PdfOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pdf/PdfErrors.h"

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

TPDFFileSink::TPDFFileSink(const std::string& FileName) : FileName_(FileName) {
    // A hidden name in the target's own folder, so the final rename replaces the
    // target in one step; mkostemps creates it exclusively, never through a link.
    const auto Slash = FileName.find_last_of('/');
    const std::string Base = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
    const std::string Folder = Slash == std::string::npos ? "" : FileName.substr(0, Slash + 1);
    std::string Pattern = Folder + "." + Base + ".XXXXXX.part";
    Fd_ = ::mkostemps(Pattern.data(), 5, O_CLOEXEC);
    if (Fd_ < 0) throw EFileError("Cannot create file \"" + FileName + "\": " + SystemReason(errno));
    TemporaryName_ = Pattern;
    ::fchmod(Fd_, NewFileMode());
}

TPDFFileSink::~TPDFFileSink() {
    if (Fd_ >= 0) ::close(Fd_);
    if (!Committed_) ::unlink(TemporaryName_.c_str());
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

void TPDFFileSink::Close() {
    if (Fd_ < 0) return;
    const int Fd = Fd_;
    Fd_ = -1;
    // On the disk before it takes the old file's place, so a crash cannot leave a
    // target that is empty or cut short.
    if (::fsync(Fd) != 0) {
        const int Error = errno;
        ::close(Fd);
        throw EFileError("Cannot write file \"" + FileName_ + "\": " + SystemReason(Error));
    }
    if (::close(Fd) != 0) throw EFileError("Cannot write file \"" + FileName_ + "\": " + SystemReason(errno));
    if (::rename(TemporaryName_.c_str(), FileName_.c_str()) != 0)
        throw EFileError("Cannot replace file \"" + FileName_ + "\": " + SystemReason(errno));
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
