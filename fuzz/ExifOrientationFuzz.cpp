// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the EXIF orientation reader as the payload of an APP1
// segment (the "Exif" prefix is added, so every input reaches libexif), then turns a
// small picture by what it read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::vector<std::uint8_t> Segment = {'E', 'x', 'i', 'f', 0, 0};
    Segment.insert(Segment.end(), Data, Data + Size);
    const int Orientation = vellora::ReadExifOrientation(Segment.data(), Segment.size());
    if (Orientation < 1 || Orientation > 8) __builtin_trap();
    vellora::Picture Small;
    Small.Width = 3;
    Small.Height = 2;
    Small.Rgb.assign(18, 7);
    const vellora::Picture Shown = vellora::ApplyOrientation(Small, Orientation);
    if (Shown.Rgb.size() != Small.Rgb.size()) __builtin_trap();
    return 0;
}
