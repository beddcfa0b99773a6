#include "cli/FileCommand.h"

namespace vellora::cli {

// Each kind lives in its own file (PictureCommand.cpp, ...) and is registered here:
// its factory declared and called, in the order --help lists the kinds.
std::unique_ptr<FileCommand> MakePictureCommand();
std::unique_ptr<FileCommand> MakePptCommand();
std::unique_ptr<FileCommand> MakeWordCommand();

std::vector<std::unique_ptr<FileCommand>> MakeFileCommands() {
    std::vector<std::unique_ptr<FileCommand>> Commands;
    Commands.push_back(MakePictureCommand());
    Commands.push_back(MakePptCommand());
    Commands.push_back(MakeWordCommand());
    return Commands;
}

} // namespace vellora::cli
