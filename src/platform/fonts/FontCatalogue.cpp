/*
 * Picks the best face of a family by scoring what EnumerateFamily lists; the per-character lookup
 * here finds nothing.
 */
#include "platform/fonts/FontCatalogue.h"

#include <cstdlib>

namespace vellora {

std::optional<InstalledFace> FontCatalogue::SelectFace(const std::string& Family, bool Bold, bool Italic) const {
    std::optional<InstalledFace> Best;
    const int WantedWeight = Bold ? 700 : 400;
    auto Score = [&](const InstalledFace& F) {
        // A wrong slant outweighs any weight gap: for bold upright, upright 400 scores 300 and
        // italic 700 scores 10000.
        return (F.Italic == Italic ? 0 : 10000) + std::abs(F.Weight - WantedWeight);
    };
    for (const InstalledFace& F : EnumerateFamily(Family)) {
        if (!F.IsTrueType) continue;
        if (!Best || Score(F) < Score(*Best)) Best = F;
    }
    return Best;
}

std::optional<InstalledFace> FontCatalogue::FindFaceFor(char32_t, const std::string&, bool, bool) const {
    return std::nullopt;
}

} // namespace vellora
