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
    const vellora::MemoryFontTableSource source(std::vector<std::uint8_t>(Data + 1, Data + Size));
    if (Data[0] & 0x80) {
        // The glyph-number subsetter of composite fonts: low numbers (where simple
        // and composite glyphs usually are), the last ones, and numbers past any font.
        std::vector<std::uint16_t> glyphs;
        for (std::uint16_t g = 0; g < (Data[0] & 0x3F); ++g) glyphs.push_back(g);
        glyphs.insert(glyphs.end(), {0xFFFE, 0xFFFF, 1000, 5000});
        try {
            (void)vellora::CreateGlyphSubset(source, glyphs);
        } catch (const std::runtime_error&) {}
        return 0;
    }
    std::vector<std::uint16_t> codes;
    switch (Data[0] % 4) {
    case 0: codes = {65}; break;
    case 1: codes = {65, 160}; break;
    case 2: codes = {65, 66, 0xE9, 0x20AC}; break;
    default:
        for (std::uint16_t c = 33; c < 256; ++c) codes.push_back(c);
    }
    std::vector<std::uint8_t> out;
    try {
        vellora::CreateFontSubset(source, "Fuzzed", 0, out, static_cast<std::uint16_t>(codes.size()), codes.data());
    } catch (const std::runtime_error&) {
        // A clear refusal is a correct answer to a broken font.
    }
    return 0;
}
