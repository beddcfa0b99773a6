// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Files.h"

#include <fstream>
#include <iterator>

namespace vellora {

// Copies the file's bytes into a string; a failed open looks the same as an empty file.
std::string ReadWholeFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

} // namespace vellora
