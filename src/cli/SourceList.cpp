// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SourceList.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellora::cli {

namespace {

// Reads a list of paths whole from a file or standard input and then cuts it into entries.
// ReadSourceList opens the source, AllOf collects its bytes until the end, and SplitSourceList
// does the cutting without touching any file. Failures on the way are thrown as ESourceListError,
// with ListName worded to fit into the message.
std::string AllOf(int Fd, const std::string& ListName) {
    std::string Text;
    char Buffer[65536];
    for (;;) {
        const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
        if (Got == 0) return Text;
        if (Got < 0) {
            // A signal that interrupts the read before any data arrived is no failure; the read is
            // repeated.
            if (errno == EINTR) continue;
            throw ESourceListError("The list of files " + ListName + " cannot be read: " + std::strerror(errno));
        }
        Text.append(Buffer, static_cast<std::size_t>(Got));
    }
}

} // namespace

std::vector<std::string> SplitSourceList(std::string_view Text, ListSeparator Separator, const std::string& ListName) {
    const char End = Separator == ListSeparator::Nul ? '\0' : '\n';
    std::vector<std::string> Paths;
    std::size_t Line = 0;
    for (std::size_t At = 0; At < Text.size();) {
        ++Line;
        std::size_t Next = Text.find(End, At);
        if (Next == std::string_view::npos) Next = Text.size();
        std::string_view Path = Text.substr(At, Next - At);
        At = Next + 1;
        if (Separator == ListSeparator::Newline) {
            if (Path.find('\0') != std::string_view::npos)
                throw ESourceListError("The list of files " + ListName + " holds a NUL byte on line " +
                                       std::to_string(Line) + "; a list separated by NUL bytes is read with " +
                                       "--files-from0");
            // Done before the test for emptiness, so a blank line ending in CR LF is skipped too.
            if (!Path.empty() && Path.back() == '\r') Path.remove_suffix(1);
        }
        if (!Path.empty()) Paths.emplace_back(Path);
    }
    return Paths;
}

std::vector<std::string> ReadSourceList(const std::string& Path, ListSeparator Separator) {
    // Standard input is not opened here, so it is not closed either.
    if (Path == "-") return SplitSourceList(AllOf(STDIN_FILENO, "on standard input"), Separator, "on standard input");
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw ESourceListError("The list of files " + Path + " cannot be opened: " + std::strerror(errno));
    std::string Text;
    try {
        Text = AllOf(Fd, Path);
    } catch (...) {
        ::close(Fd);
        // The message was built before the close, so close cannot change the errno it reports.
        throw;
    }
    ::close(Fd);
    return SplitSourceList(Text, Separator, Path);
}

} // namespace vellora::cli
