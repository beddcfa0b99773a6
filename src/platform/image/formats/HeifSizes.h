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

// What decoding a HEIF file will allocate, as its own bytes state it, whatever its
// header ('ispe') says. Read before any decoding, so that a small file cannot make
// libheif or its decoders take gigabytes. Bounded in the bytes it reads and the units
// it walks; what it cannot follow it leaves out (libheif then says what is wrong with
// the file). Every 'meta' box and every item counts, not only those libheif will
// choose: the union is what is safe to check.
struct HeifSizes {
    // The pictures its decoders are told to decode: the sizes its HEVC sequence
    // parameter sets and AV1 sequence headers state, in the items' decoder
    // configurations and in their coded data.
    std::vector<CodedSize> Coded;
    // The pictures its grids and overlays are composed into, each allocated whole
    // beside the parts being decoded into it.
    std::vector<CodedSize> Canvases;
    // The sizes its headers ('ispe') claim: what to tell the user when libheif
    // refuses a picture too large to look at.
    std::vector<CodedSize> Claimed;
    // Whether it holds AV1 pictures, whose decoder takes more memory than HEVC's.
    bool Av1 = false;
    // The most parts one grid or overlay is made of.
    std::uint32_t MostParts = 0;
    // A grid or overlay made of grids, overlays or derived pictures: libheif decodes
    // those parts at once, each with its own canvas, so their memory has no bound.
    bool NestedCanvases = false;
    // A grid, overlay or derived picture made of an item that is no picture: libheif
    // ends the whole program on an assertion when it decodes one.
    bool PartMissing = false;
    // A 'meta' box too large to read here (real ones hold a few kilobytes): nothing
    // above can be known of it.
    bool Unread = false;
};

HeifSizes ReadHeifSizes(const PictureFile& File);

} // namespace vellora
