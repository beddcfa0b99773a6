#include "cli/FileCommand.h"

namespace vellora::cli {

// Each kind lives in its own file and is registered here with one line.

std::vector<std::unique_ptr<FileCommand>> MakeFileCommands() {
    std::vector<std::unique_ptr<FileCommand>> commands;
    return commands;
}

} // namespace vellora::cli
