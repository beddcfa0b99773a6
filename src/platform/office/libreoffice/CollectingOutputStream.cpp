// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/CollectingOutputStream.h"

#include <com/sun/star/io/BufferSizeExceededException.hpp>
#include <com/sun/star/io/NotConnectedException.hpp>

namespace vellora {

void CollectingOutputStream::writeBytes(const css::uno::Sequence<sal_Int8>& Data) {
    if (Closed_) throw css::io::NotConnectedException("The stream is closed", {});
    const auto Size = static_cast<std::size_t>(Data.getLength());
    // Bytes_ never grows past Limit_, so this subtraction cannot wrap around. With a limit of 10
    // and 8 bytes held, a write of 3 throws and leaves the 8 as they were.
    if (Size > Limit_ - Bytes_.size()) throw css::io::BufferSizeExceededException("The picture is too large", {});
    Bytes_.append(reinterpret_cast<const char*>(Data.getConstArray()), Size);
}

} // namespace vellora
