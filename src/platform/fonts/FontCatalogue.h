// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/FontTableSource.h"

namespace vellora {

// One installed face as the font enumeration reports it.
struct InstalledFace {
    std::string FamilyName; // the family as installed (its own letter case)
    std::string FilePath;
    int FaceIndex = 0;
    bool Italic = false;
    int Weight = 400; // 100 .. 900, OS/2 usWeightClass scale
    // TrueType outlines (a 'glyf' table) and a usable Unicode character map.
    bool IsTrueType = false;

    bool Bold() const { return Weight >= 600; }
};

// The outline metrics the font writer uses, in 1000 units per em.
struct OutlineTextMetrics {
    int Ascent = 0;
    int Descent = 0;     // negative below the baseline
    int ItalicAngle = 0; // tenths of a degree, negative when leaning right
    int FontBoxLeft = 0;
    int FontBoxTop = 0;
    int FontBoxRight = 0;
    int FontBoxBottom = 0;
};

// A face's metrics in 1000 units per em.
struct FaceMetrics {
    int Ascent = 0;
    int Descent = 0; // positive below the baseline
    bool FixedPitch = false;
    OutlineTextMetrics Outline;
    std::array<int, 256> Widths{}; // advance width of each single-byte code
};

// The installed fonts: enumeration by family, metrics, raw tables.
class FontCatalogue {
public:
    virtual ~FontCatalogue() = default;

    // Every face whose family name equals Family, compared without regard to
    // letter case; in a stable order (upright before italic, lighter first).
    virtual std::vector<InstalledFace> EnumerateFamily(const std::string& Family) const = 0;

    // The face drawn for a family at a style: the same italic flag if the family
    // has one, then the weight nearest to 700 (bold) or 400.
    std::optional<InstalledFace> SelectFace(const std::string& Family, bool Bold, bool Italic) const;

    // Metrics of Face; CodePoints[c] is the character that single-byte code c
    // stands for. Throws when the face cannot be read.
    virtual FaceMetrics ReadMetrics(const InstalledFace& Face,
                                    const std::array<std::uint32_t, 256>& CodePoints) const = 0;

    // Raw tables of Face. Throws when the face cannot be opened.
    virtual std::unique_ptr<FontTableSource> OpenTables(const InstalledFace& Face) const = 0;

    // A TrueType face that has Character, for text asked for in Family at a style:
    // of the installed faces that hold the character, the one ranked first for that
    // family and style (a look-alike of the family, then any face). Nothing when no
    // face has it. This catalogue knows no other faces and finds none.
    virtual std::optional<InstalledFace> FindFaceFor(char32_t Character, const std::string& Family, bool Bold,
                                                     bool Italic) const;
};

// The fonts installed on this machine (fontconfig for enumeration, FreeType for
// metrics and tables).
const FontCatalogue& SystemFontCatalogue();

} // namespace vellora
