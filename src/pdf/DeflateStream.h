// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "pdf/PdfErrors.h"

namespace vellora {

class EZlibError : public EPdfError {
public:
    explicit EZlibError(const std::string& Message) : EPdfError(Message) {}
};

// Raised with "Compression error" or "Invalid stream operation".
class ECompressionError : public EZlibError {
public:
    explicit ECompressionError(const std::string& Message) : EZlibError(Message) {}
};

// In order: no compression, fastest, zlib's default level, maximum.
enum TCompressionLevel : std::uint8_t { clNone, clFastest, clDefault, clMax };

// Deflates everything written to it into Dest in the zlib format (what
// "/FlateDecode" reads), buffering output 64 KB at a time. Finish() ends the data;
// the destructor finishes it too when the caller did not, but can only swallow a
// failure there, so callers that care call Finish().
class TCompressionStream {
public:
    TCompressionStream(TCompressionLevel Level, std::ostream& Dest);
    ~TCompressionStream();
    TCompressionStream(const TCompressionStream&) = delete;
    TCompressionStream& operator=(const TCompressionStream&) = delete;

    std::size_t Write(const void* Buffer, std::size_t Count);
    // Always raises "Invalid stream operation": the stream only compresses.
    std::size_t Read(void* Buffer, std::size_t Count);
    // Only a position query (offset 0 from the current position) is allowed; it
    // returns the number of bytes written into the stream so far.
    std::int64_t Seek(std::int64_t Offset, std::ios_base::seekdir Origin);
    void Finish();

private:
    static constexpr std::size_t BufferSize = 65536;
    void FlushBuffer(std::size_t Count);

    std::ostream& Dest_;
    std::streampos DestPos_;
    z_stream Z_{};
    std::vector<unsigned char> Buffer_;
    bool Finished_ = false;
};

} // namespace vellora
