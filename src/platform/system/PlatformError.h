// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The base of every error the platform layer raises (folders, processes, pictures,
// fonts, the office). The message is a sentence for the user: it names the file
// or folder and says what is wrong.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A folder, file or process of the system could not be used as needed.
class ESystemError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

} // namespace vellora
