#include "platform/fonts/TextShaping.h"

#include <algorithm>

namespace vellora {

ShapingFace::ShapingFace(const FontTableSource& Source) : Engine_(OpenShapingEngine(Source)) {}

ShapingFace::~ShapingFace() = default;

int ShapingFace::UnitsPerEm() const {
    return Engine_->UnitsPerEm();
}

std::uint16_t ShapingFace::NominalGlyph(char32_t Character) const {
    return Engine_->NominalGlyph(Character);
}

std::vector<ShapedGlyph> ShapingFace::Shape(std::u32string_view Text, std::size_t Start, std::size_t Length,
                                            bool RightToLeft) const {
    return Engine_->Shape(Text, Start, Length, RightToLeft);
}

std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& Levels) {
    std::vector<std::size_t> Order(Levels.size());
    for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = I;
    if (Levels.empty()) return Order;
    const std::uint8_t Highest = *std::max_element(Levels.begin(), Levels.end());
    std::uint8_t LowestOdd = 255;
    for (std::uint8_t L : Levels)
        if (L % 2 == 1) LowestOdd = std::min(LowestOdd, L);
    // From the highest level down to the lowest odd one, reverse every run of
    // items at that level or above.
    for (int Level = Highest; Level >= LowestOdd && Level > 0; --Level) {
        std::size_t I = 0;
        while (I < Order.size()) {
            if (Levels[Order[I]] < Level) {
                ++I;
                continue;
            }
            std::size_t End = I;
            while (End < Order.size() && Levels[Order[End]] >= Level) ++End;
            std::reverse(Order.begin() + static_cast<std::ptrdiff_t>(I),
                         Order.begin() + static_cast<std::ptrdiff_t>(End));
            I = End;
        }
    }
    return Order;
}

} // namespace vellora
