// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the JPEG header reader: it must either read them or
// raise EJpegError, never read outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/JpegInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // An exact copy, so a read one byte past the end is caught.
    const std::vector<std::uint8_t> Bytes(Data, Data + Size);
    try {
        vellora::ReadJpegInfo(Bytes.data(), Bytes.size(), "fuzz.jpg");
    } catch (const vellora::EJpegError&) {}
    return 0;
}
