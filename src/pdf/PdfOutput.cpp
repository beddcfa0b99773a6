#include "pdf/PdfOutput.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "pdf/PdfErrors.h"

namespace vellora {

namespace {

std::string SystemReason(int Error) { return std::strerror(Error); }

} // namespace

TPDFFileSink::TPDFFileSink(const std::string& FileName) : FFileName(FileName)
{
    FFd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0)
        throw EFileError("Cannot create file \"" + FileName + "\": " + SystemReason(errno));
}

TPDFFileSink::~TPDFFileSink()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TPDFFileSink::Write(const char* Data, std::size_t Length)
{
    while (Length > 0) {
        const ssize_t Done = ::write(FFd, Data, Length);
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("Cannot write file \"" + FFileName + "\": " + SystemReason(errno));
        }
        Data += Done;
        Length -= static_cast<std::size_t>(Done);
    }
}

void TPDFFileSink::Close()
{
    if (FFd < 0)
        return;
    const int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0)
        throw EFileError("Cannot write file \"" + FFileName + "\": " + SystemReason(errno));
}

TPDFOutput::TPDFOutput(std::unique_ptr<IPDFSink> Sink) : FSink(std::move(Sink))
{
    FBuffer.reserve(BufferSize);
}

void TPDFOutput::Write(std::string_view Bytes) { Write(Bytes.data(), Bytes.size()); }

void TPDFOutput::Write(const void* Data, std::size_t Length)
{
    const auto* Bytes = static_cast<const char*>(Data);
    if (FBuffer.size() + Length > BufferSize) {
        Flush();
        if (Length >= BufferSize) {
            // Large blocks (image data) go straight through instead of being copied.
            FSink->Write(Bytes, Length);
            FPosition += Length;
            return;
        }
    }
    FBuffer.append(Bytes, Length);
    FPosition += Length;
}

void TPDFOutput::Flush()
{
    if (FBuffer.empty())
        return;
    FSink->Write(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
}

void TPDFOutput::Close()
{
    Flush();
    FSink->Close();
}

} // namespace vellora
