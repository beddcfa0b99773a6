#include "platform/fonts/libraries/FontLibrariesModule.h"

// What the programs look up by name once they have loaded this module. The module is
// linked to bind its own functions to itself, so these are its own, not the
// programs' stand-ins of the same names that load it.
extern "C" {
__attribute__((visibility("default"))) extern const vellora::FontLibraries VelloraFontLibraries;
const vellora::FontLibraries VelloraFontLibraries = {&vellora::SystemFontCatalogue, &vellora::OpenShapingEngine,
                                                     &vellora::BidiLevels, &vellora::RoleOf, &vellora::ScriptRuns};
}
