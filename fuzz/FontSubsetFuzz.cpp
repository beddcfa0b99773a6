// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the TrueType subsetters as a font file. The first
// byte picks the subsetter and what it is asked for; the rest is the font.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pdf/GlyphSubset.h"
#include "pdf/TrueTypeSubset.h"
#include "platform/fonts/FontTableSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) return 0;
    const vellora::MemoryFontTableSource Source(std::vector<std::uint8_t>(Data + 1, Data + Size));
    if (Data[0] & 0x80) {
        // The glyph-number subsetter of composite fonts: low numbers (where simple
        // and composite glyphs usually are), the last ones, and numbers past any font.
        std::vector<std::uint16_t> Glyphs;
        for (std::uint16_t G = 0; G < (Data[0] & 0x3F); ++G) Glyphs.push_back(G);
        Glyphs.insert(Glyphs.end(), {0xFFFE, 0xFFFF, 1000, 5000});
        try {
            (void)vellora::CreateGlyphSubset(Source, Glyphs);
        } catch (const std::runtime_error&) {}
        return 0;
    }
    std::vector<std::uint16_t> Codes;
    switch (Data[0] % 4) {
    case 0: Codes = {65}; break;
    case 1: Codes = {65, 160}; break;
    case 2: Codes = {65, 66, 0xE9, 0x20AC}; break;
    default:
        for (std::uint16_t C = 33; C < 256; ++C) Codes.push_back(C);
    }
    std::vector<std::uint8_t> Out;
    try {
        vellora::CreateFontSubset(Source, "Fuzzed", 0, Out, static_cast<std::uint16_t>(Codes.size()), Codes.data());
    } catch (const std::runtime_error&) {
        // A clear refusal is a correct answer to a broken font.
    }
    return 0;
}
