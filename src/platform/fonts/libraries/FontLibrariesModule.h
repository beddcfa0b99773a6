#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fonts/FontCatalogue.h"
#include "platform/fonts/TextShaping.h"

namespace vellora {

// The font libraries (fontconfig, FreeType, HarfBuzz, FriBidi and what they load)
// are a module of their own (platform/system/OwnModules.h), which the programs load
// when a document first needs a font, so that they start quickly for pictures
// without text. Tests and tools link the same code directly.
struct FontLibraries {
    const FontCatalogue& (*Catalogue)();
    std::unique_ptr<ShapingEngine> (*OpenShaping)(const FontTableSource& Source);
    std::vector<std::uint8_t> (*Levels)(std::u32string_view Text);
    CharacterRole (*Role)(char32_t Character);
    std::vector<std::uint32_t> (*Scripts)(std::u32string_view Text);
};

// The name under which the module exports its `const FontLibraries`.
inline constexpr const char* FontLibrariesSymbol = "VelloraFontLibraries";

} // namespace vellora
