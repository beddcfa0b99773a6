/*
 * Builds a path from the effective user id; no folder is created here.
 */
#include "convert/WorkFolder.h"

#include "platform/system/Folders.h"

#include <unistd.h>

namespace vellora {

std::string DefaultWorkFolder() {
    return GetTempDirectory() + "Paltrigo-" + std::to_string(::geteuid()) + "/";
}

} // namespace vellora
