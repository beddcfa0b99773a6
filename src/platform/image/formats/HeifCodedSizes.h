// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace vellora {

class PictureFile;

struct CodedSize {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
};

// The picture sizes a HEIF file's coded data states: its HEVC sequence parameter sets
// (in the items' decoder configurations, 'hvcC', and in their coded data) and its
// grids' descriptions: the sizes the decoder allocates for, whatever the file's
// header ('ispe') says. Read before any
// decoding, so that a small file cannot make the decoder take gigabytes. Bounded in
// the bytes it reads and the units it walks; what it cannot follow it leaves out
// (libheif then says what is wrong with the file).
std::vector<CodedSize> HeifCodedSizes(const PictureFile& File);

// The sizes the file's headers ('ispe') claim for its pictures, read the same way:
// what to tell the user when libheif refuses a picture too large to look at.
std::vector<CodedSize> HeifClaimedSizes(const PictureFile& File);

} // namespace vellora
