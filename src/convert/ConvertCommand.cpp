/*
 * Runs a conversion's driver between two emptyings of its private working folder, whether the
 * driver returns or throws, sparing the paths in Keep both times.
 */
#include "convert/ConvertCommand.h"

#include "platform/system/Folders.h"
#include "platform/system/PrivateFolder.h"

#include <stdexcept>

namespace vellora {

void RunConvertCommand(const ConversionContext& Context, const std::vector<std::string>& Keep,
                       const std::function<void()>& Driver) {
    if (Context.WorkFolder.empty()) throw std::invalid_argument("No working folder was set for the conversion");
    // Emptying a folder that is not ours could delete another user's files.
    CheckPrivateFolder(Context.WorkFolder);
    DeleteFolderTreeExcept(Context.WorkFolder, Keep);
    EnsurePrivateFolder(Context.WorkFolder);
    try {
        Driver();
    } catch (...) {
        DeleteFolderTreeExcept(Context.WorkFolder, Keep);
        // The bare throw passes on the driver's own exception with its type kept, so callers can
        // still tell failures apart.
        throw;
    }
    DeleteFolderTreeExcept(Context.WorkFolder, Keep);
}

} // namespace vellora
