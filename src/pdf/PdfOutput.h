// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/PartialFile.h"

namespace vellora {

// Where the bytes of a PDF file go. The document opens one per file through a
// replaceable factory, so tests can make writing fail half way.
class IPDFSink {
public:
    virtual ~IPDFSink() = default;
    // Writes all bytes or raises with a message naming the file.
    virtual void Write(const char* Data, std::size_t Length) = 0;
    // Flushes and closes; raises when the system reports a failure.
    virtual void Close() = 0;
};

// How a finished file takes its name.
struct TTargetPlacement {
    // Whatever is at the name is replaced (a link too, never written through).
    bool ReplaceAnything = true;
    // Otherwise the file is put there only when nothing is at the name, or when the
    // name still holds Agreed, the file the user agreed to replace; anything else at
    // the name fails the file and is left untouched.
    std::optional<FileIdentity> Agreed;
    // Called just before the file is put in place, so tests can plant something.
    std::function<void()> BeforePlacing;
};

// The file FileName, written to a new temporary file in its folder and put in its
// place only by Close, once complete and on the disk: until then, and when writing
// fails or is abandoned (the sink destroyed unclosed), whatever was at FileName
// stays untouched and the temporary file is removed. The temporary files a killed
// run left beside FileName are removed first. Raises EFileError naming FileName
// when the file cannot be created (e.g. its folder does not exist) or written, and
// ETargetNotReplaced when it cannot be put in place.
class TPDFFileSink final : public IPDFSink {
public:
    explicit TPDFFileSink(const std::string& FileName, TTargetPlacement Placement = {});
    ~TPDFFileSink() override;
    void Write(const char* Data, std::size_t Length) override;
    void Close() override;
    // The temporary file written until Close.
    const std::string& TemporaryName() const { return TemporaryName_; }

private:
    int PutInPlace();

    std::string FileName_;
    TTargetPlacement Placement_;
    std::string TemporaryName_;
    int Fd_ = -1;
    bool Committed_ = false;
};

// The one counting output of the writer: every byte of the file passes here, so an
// object's offset is simply Position() when its header is written. Counted in 64
// bits, so files past 2 GiB keep right offsets.
class TPDFOutput {
public:
    explicit TPDFOutput(std::unique_ptr<IPDFSink> Sink);
    void Write(std::string_view Bytes);
    void Write(const void* Data, std::size_t Length);
    std::uint64_t Position() const { return Position_; }
    void Close();

private:
    static constexpr std::size_t BufferSize = 65536;
    void Flush();

    std::unique_ptr<IPDFSink> Sink_;
    std::string Buffer_;
    std::uint64_t Position_ = 0;
};

} // namespace vellora
