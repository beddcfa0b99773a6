// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/DeflateStream.h"

namespace vellora {

namespace {

const char CompressionErrorText[] = "Compression error";
const char InvalidOperationText[] = "Invalid stream operation";

int ZLevel(TCompressionLevel Level) {
    switch (Level) {
    case clNone: return Z_NO_COMPRESSION;
    case clFastest: return Z_BEST_SPEED;
    case clMax: return Z_BEST_COMPRESSION;
    case clDefault: break;
    }
    // clDefault ends up here, as would a value outside the enumeration.
    return Z_DEFAULT_COMPRESSION;
}

} // namespace

// Output starts wherever Dest stands now; a destination that cannot tell its position gives -1,
// which turns off the repositioning in FlushBuffer.
TCompressionStream::TCompressionStream(TCompressionLevel Level, std::ostream& Dest)
    : Dest_(Dest), DestPos_(Dest.tellp()), Buffer_(BufferSize) {
    // 15 window bits, given as a positive number, make zlib put its own header and checksum around
    // the deflate data.
    if (deflateInit2(&Z_, ZLevel(Level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ECompressionError(CompressionErrorText);
    Z_.next_out = Buffer_.data();
    Z_.avail_out = BufferSize;
}

TCompressionStream::~TCompressionStream() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; callers that must know call Finish() first.
    }
    deflateEnd(&Z_);
}

void TCompressionStream::FlushBuffer(std::size_t Count) {
    // Someone else may have moved the destination since our last write.
    if (DestPos_ != std::streampos(-1) && Dest_.tellp() != DestPos_) Dest_.seekp(DestPos_);
    Dest_.write(reinterpret_cast<const char*>(Buffer_.data()), static_cast<std::streamsize>(Count));
    if (!Dest_) throw ECompressionError(CompressionErrorText);
    // Remembered so that the next flush carries on from here even if Dest has been moved.
    DestPos_ = Dest_.tellp();
    Z_.next_out = Buffer_.data();
    Z_.avail_out = BufferSize;
}

std::size_t TCompressionStream::Write(const void* Buffer, std::size_t Count) {
    if (Finished_) throw ECompressionError(InvalidOperationText);
    const auto* In = static_cast<const unsigned char*>(Buffer);
    std::size_t Left = Count;
    while (Left > 0) {
        // zlib counts in 32 bits; feed huge writes in pieces.
        const uInt Piece = Left > 0x40000000 ? 0x40000000 : static_cast<uInt>(Left);
        Z_.next_in = const_cast<unsigned char*>(In);
        Z_.avail_in = Piece;
        // deflate may hold input inside itself and give no output yet, so used-up input does not
        // mean written data. A full buffer is emptied before the next call, which needs room to go
        // on.
        while (Z_.avail_in > 0) {
            if (deflate(&Z_, Z_NO_FLUSH) == Z_STREAM_ERROR) throw ECompressionError(CompressionErrorText);
            if (Z_.avail_out == 0) FlushBuffer(BufferSize);
        }
        In += Piece;
        Left -= Piece;
    }
    return Count;
}

std::size_t TCompressionStream::Read(void*, std::size_t) {
    throw ECompressionError(InvalidOperationText);
}

std::int64_t TCompressionStream::Seek(std::int64_t Offset, std::ios_base::seekdir Origin) {
    if (Offset != 0 || Origin != std::ios_base::cur) throw ECompressionError(InvalidOperationText);
    return static_cast<std::int64_t>(Z_.total_in);
}

void TCompressionStream::Finish() {
    if (Finished_) return;
    // Set before the work, so after a failure here the destructor's own call returns at once
    // instead of trying again.
    Finished_ = true;
    Z_.next_in = nullptr;
    Z_.avail_in = 0;
    for (;;) {
        const int Rc = deflate(&Z_, Z_FINISH);
        if (Rc == Z_STREAM_ERROR) throw ECompressionError(CompressionErrorText);
        // A full buffer may mean more output is pending, so it is emptied and deflate called
        // again; if the data had already ended, that call returns Z_STREAM_END once more and adds
        // nothing.
        if (Z_.avail_out == 0) {
            FlushBuffer(BufferSize);
            continue;
        }
        if (Rc == Z_STREAM_END) break;
    }
    if (Z_.avail_out < BufferSize) FlushBuffer(BufferSize - Z_.avail_out);
}

} // namespace vellora
