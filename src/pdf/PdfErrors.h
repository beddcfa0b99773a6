#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The PDF writer's own error. Its messages are fixed English texts, e.g.
// "Generation PDF file in progress", "Out of range", "Page in progress".
class TPDFException : public std::runtime_error {
public:
    explicit TPDFException(const std::string& Message) : std::runtime_error(Message) {}
};

// A file could not be opened, read, written or created; the message names the file
// and the system's reason.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const std::string& Message) : std::runtime_error(Message) {}
};

} // namespace vellora
