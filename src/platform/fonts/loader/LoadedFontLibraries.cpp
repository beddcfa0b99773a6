#include "platform/fonts/libraries/FontLibrariesModule.h"
#include "platform/system/OwnModules.h"
#include "platform/system/PlatformError.h"

// The programs' font catalogue, shaping and bidirectional levels: each loads the
// module that holds the real ones on first use and hands the call on.
namespace vellora {
namespace {

const FontLibraries& Libraries() {
    try {
        static const FontLibraries& Loaded =
            *static_cast<const FontLibraries*>(OwnModuleSymbol("libvellora-fonts.so", FontLibrariesSymbol));
        return Loaded;
    } catch (const ESystemError& Error) {
        throw EFontError(std::string("No text can be written into the PDF file. ") + Error.what() + ".");
    }
}

} // namespace

const FontCatalogue& SystemFontCatalogue() {
    return Libraries().Catalogue();
}
std::unique_ptr<ShapingEngine> OpenShapingEngine(const FontTableSource& Source) {
    return Libraries().OpenShaping(Source);
}
std::vector<std::uint8_t> BidiLevels(std::u32string_view Text) {
    return Libraries().Levels(Text);
}
CharacterRole RoleOf(char32_t Character) {
    return Libraries().Role(Character);
}
std::vector<std::uint32_t> ScriptRuns(std::u32string_view Text) {
    return Libraries().Scripts(Text);
}

} // namespace vellora
