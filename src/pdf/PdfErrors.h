// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The base of every error the PDF writer raises.
class EPdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PDF writer's own error. Its messages are fixed English texts, e.g.
// "Generation PDF file in progress", "Out of range", "Page in progress".
class TPDFException : public EPdfError {
public:
    explicit TPDFException(const std::string& Message) : EPdfError(Message) {}
};

// What an archive (PDF/A) file cannot hold, said as a sentence about the document
// ("The font Symbol cannot be embedded, which a PDF/A file requires").
class EPdfArchiveError : public TPDFException {
public:
    using TPDFException::TPDFException;
};

// A file could not be opened, read, written or created; the message names the file
// and the system's reason.
class EFileError : public EPdfError {
public:
    explicit EFileError(const std::string& Message) : EPdfError(Message) {}
};

// The finished file could not take the place of what was at its name (an immutable
// file, a folder on a read-only mount); SystemError is the system's errno.
class ETargetNotReplaced : public EFileError {
public:
    ETargetNotReplaced(const std::string& Message, int SystemError) : EFileError(Message), SystemError_(SystemError) {}
    int SystemError() const { return SystemError_; }

private:
    int SystemError_;
};

// A font's data cannot be read or cannot be embedded ("Cannot recieve data from font").
class EFontDataError : public EPdfError {
public:
    explicit EFontDataError(const std::string& Message) : EPdfError(Message) {}
};

} // namespace vellora
