#include "pdf/PdfOutput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "pdf/PdfErrors.h"

namespace vellora {

namespace {

std::string SystemReason(int Error) {
    return std::strerror(Error);
}

} // namespace

TPDFFileSink::TPDFFileSink(const std::string& FileName) : FileName_(FileName) {
    Fd_ = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd_ < 0) throw EFileError("Cannot create file \"" + FileName + "\": " + SystemReason(errno));
}

TPDFFileSink::~TPDFFileSink() {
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

void TPDFFileSink::Close() {
    if (Fd_ < 0) return;
    const int Fd = Fd_;
    Fd_ = -1;
    if (::close(Fd) != 0) throw EFileError("Cannot write file \"" + FileName_ + "\": " + SystemReason(errno));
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
