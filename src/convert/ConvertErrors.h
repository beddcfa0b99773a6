// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vellora {

// The base of the errors the conversion layer raises itself; the message is the
// sentence shown to the user.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed input check: an empty or missing path, a target that cannot be replaced.
class EInputError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

} // namespace vellora
