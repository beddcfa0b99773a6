// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vellora::cli {

// A list of sources that cannot be read; the message names the list and the cause.
class ESourceListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the paths of a list are separated.
enum class ListSeparator {
    Newline, // one path a line, as find(1) or ls(1) print them
    Nul,     // NUL-terminated, as find -print0 prints them: any path at all
};

// The paths of a list, in its order, each byte kept: spaces, leading dashes and
// bytes that are not UTF-8 are part of the path. Empty entries are skipped. In a
// list of lines one carriage return before each line's end is dropped, so a list
// saved on Windows reads the same (a name that truly ends in one needs the NUL
// form), and a NUL byte, which no path holds, is refused. ListName names the list
// in the error.
std::vector<std::string> SplitSourceList(std::string_view Text, ListSeparator Separator, const std::string& ListName);

// The paths of the list in the file at Path, or of standard input when Path is "-".
std::vector<std::string> ReadSourceList(const std::string& Path, ListSeparator Separator);

} // namespace vellora::cli
