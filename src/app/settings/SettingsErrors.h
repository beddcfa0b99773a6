// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The base of the errors the window's own code raises (the settings file); the
// message is the sentence shown to the user.
class EAppError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file could not be read or written.
class ESettingsError : public EAppError {
public:
    using EAppError::EAppError;
};

// The settings file ends inside a record or before its closing record. The window
// keeps what was restored before this point.
class ESettingsReadError : public ESettingsError {
public:
    using ESettingsError::ESettingsError;
};

} // namespace vellora
