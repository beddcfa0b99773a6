#include "pdf/DeflateStream.h"

namespace vellora {

namespace {

const char CompressionErrorText[] = "Compression error";
const char InvalidOperationText[] = "Invalid stream operation";

int ZLevel(TCompressionLevel Level)
{
    switch (Level) {
    case clNone: return Z_NO_COMPRESSION;
    case clFastest: return Z_BEST_SPEED;
    case clMax: return Z_BEST_COMPRESSION;
    case clDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

} // namespace

TCompressionStream::TCompressionStream(TCompressionLevel Level, std::ostream& Dest)
    : FDest(Dest), FDestPos(Dest.tellp()), FBuffer(BufferSize)
{
    if (deflateInit2(&FZ, ZLevel(Level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ECompressionError(CompressionErrorText);
    FZ.next_out = FBuffer.data();
    FZ.avail_out = BufferSize;
}

TCompressionStream::~TCompressionStream()
{
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; callers that must know call Finish() first.
    }
    deflateEnd(&FZ);
}

void TCompressionStream::FlushBuffer(std::size_t Count)
{
    // Someone else may have moved the destination since our last write.
    if (FDestPos != std::streampos(-1) && FDest.tellp() != FDestPos)
        FDest.seekp(FDestPos);
    FDest.write(reinterpret_cast<const char*>(FBuffer.data()), static_cast<std::streamsize>(Count));
    if (!FDest)
        throw ECompressionError(CompressionErrorText);
    FDestPos = FDest.tellp();
    FZ.next_out = FBuffer.data();
    FZ.avail_out = BufferSize;
}

std::size_t TCompressionStream::Write(const void* Buffer, std::size_t Count)
{
    if (FFinished)
        throw ECompressionError(InvalidOperationText);
    const auto* In = static_cast<const unsigned char*>(Buffer);
    std::size_t Left = Count;
    while (Left > 0) {
        // zlib counts in 32 bits; feed huge writes in pieces.
        const uInt Piece = Left > 0x40000000 ? 0x40000000 : static_cast<uInt>(Left);
        FZ.next_in = const_cast<unsigned char*>(In);
        FZ.avail_in = Piece;
        while (FZ.avail_in > 0) {
            if (deflate(&FZ, Z_NO_FLUSH) == Z_STREAM_ERROR)
                throw ECompressionError(CompressionErrorText);
            if (FZ.avail_out == 0)
                FlushBuffer(BufferSize);
        }
        In += Piece;
        Left -= Piece;
    }
    return Count;
}

std::size_t TCompressionStream::Read(void*, std::size_t)
{
    throw ECompressionError(InvalidOperationText);
}

std::int64_t TCompressionStream::Seek(std::int64_t Offset, std::ios_base::seekdir Origin)
{
    if (Offset != 0 || Origin != std::ios_base::cur)
        throw ECompressionError(InvalidOperationText);
    return static_cast<std::int64_t>(FZ.total_in);
}

void TCompressionStream::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    FZ.next_in = nullptr;
    FZ.avail_in = 0;
    for (;;) {
        const int Rc = deflate(&FZ, Z_FINISH);
        if (Rc == Z_STREAM_ERROR)
            throw ECompressionError(CompressionErrorText);
        if (FZ.avail_out == 0) {
            FlushBuffer(BufferSize);
            continue;
        }
        if (Rc == Z_STREAM_END)
            break;
    }
    if (FZ.avail_out < BufferSize)
        FlushBuffer(BufferSize - FZ.avail_out);
}

} // namespace vellora
