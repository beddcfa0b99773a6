// SPDX-License-Identifier: GPL-3.0-or-later
// Lists of sources: one path a line or NUL-terminated, every byte of a name kept.
#include "cli/SourceList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

using cli::ListSeparator;
using namespace std::string_literals;

// Feeds list text to the splitter directly and through a file, and checks the paths or the error
// that come out. Both separators drop empty entries, but only the newline form takes a carriage
// return off the end of an entry. Refusals and read failures arrive as ESourceListError, whose
// full message is compared.
TEST(SourceList, SplitsEachListIntoItsPaths) {
    struct Case {
        const char* What;
        std::string Text;
        ListSeparator Separator;
        std::vector<std::string> Paths;
    };
    // Take "a\r\r\n\r\n" in the newline form: it splits into "a\r\r" and "\r", each loses one
    // carriage return, and the second is then empty and skipped, which leaves "a\r". The NUL rows
    // need the s suffix, since a string made from a plain literal would end at its first NUL byte.
    const Case Cases[] = {
        {"lines", "a.jpg\nb.jpg\n", ListSeparator::Newline, {"a.jpg", "b.jpg"}},
        {"no newline at the end", "a.jpg\nb.jpg", ListSeparator::Newline, {"a.jpg", "b.jpg"}},
        {"empty lines skipped", "\n\na.jpg\n\n\nb.jpg\n\n", ListSeparator::Newline, {"a.jpg", "b.jpg"}},
        {"spaces kept, at both ends too", " my photo.jpg \n", ListSeparator::Newline, {" my photo.jpg "}},
        {"leading dashes are names", "-o\n--yes\n-\n", ListSeparator::Newline, {"-o", "--yes", "-"}},
        {"bytes that are not UTF-8", "caf\xe9.jpg\n\xff\xfe\n", ListSeparator::Newline, {"caf\xe9.jpg", "\xff\xfe"}},
        {"a Windows list", "a.jpg\r\nb.jpg\r\n", ListSeparator::Newline, {"a.jpg", "b.jpg"}},
        {"only the last carriage return goes", "a\r\r\n\r\n", ListSeparator::Newline, {"a\r"}},
        {"a carriage return inside stays", "a\rb.jpg\n", ListSeparator::Newline, {"a\rb.jpg"}},
        {"tabs and backslashes", "a\tb\\c.jpg\n", ListSeparator::Newline, {"a\tb\\c.jpg"}},
        {"nothing", "", ListSeparator::Newline, {}},
        {"only empty lines", "\n\r\n\n", ListSeparator::Newline, {}},
        {"NUL-terminated", "a.jpg\0b c.jpg\0"s, ListSeparator::Nul, {"a.jpg", "b c.jpg"}},
        {"NUL form keeps newlines and carriage returns", "a\nb\r\0c\r\n\0"s, ListSeparator::Nul, {"a\nb\r", "c\r\n"}},
        {"NUL form skips empty entries", "\0\0a\0\0"s, ListSeparator::Nul, {"a"}},
        {"NUL form without the last NUL", "a\0b"s, ListSeparator::Nul, {"a", "b"}},
    };
    for (const Case& C : Cases) EXPECT_EQ(cli::SplitSourceList(C.Text, C.Separator, "list.txt"), C.Paths) << C.What;
}

TEST(SourceList, RefusesWhatNoListOfLinesHolds) {
    try {
        cli::SplitSourceList("a.jpg\nb\0c.jpg\n"s, ListSeparator::Newline, "list.txt");
        FAIL() << "a NUL byte was taken into a path";
    } catch (const cli::ESourceListError& E) {
        EXPECT_STREQ(E.what(), "The list of files list.txt holds a NUL byte on line 2; a list separated by NUL "
                               "bytes is read with --files-from0");
    }
}

TEST(SourceList, ReadsAFileAndNamesOneItCannotRead) {
    TempDir Dir;
    const std::string List = Dir.File("list.txt");
    WriteFile(List, "one.jpg\ntwo words.jpg\n");
    EXPECT_EQ(cli::ReadSourceList(List, ListSeparator::Newline),
              (std::vector<std::string>{"one.jpg", "two words.jpg"}));

    // A missing file fails when it is opened, while a directory can be opened for reading on Linux
    // and fails only at the first read, hence the two wordings. Each ends with the system's own
    // error text.
    const std::pair<std::string, std::string> Unreadable[] = {
        {Dir.File("missing.txt"),
         "The list of files " + Dir.File("missing.txt") + " cannot be opened: No such file or directory"},
        {Dir.Path().string(), "The list of files " + Dir.Path().string() + " cannot be read: Is a directory"},
    };
    for (const auto& [Path, Message] : Unreadable) {
        try {
            cli::ReadSourceList(Path, ListSeparator::Newline);
            // Records the failure without leaving the test, so the remaining path is still tried.
            ADD_FAILURE() << Path << " was read";
        } catch (const cli::ESourceListError& E) {
            EXPECT_EQ(E.what(), Message);
        }
    }
}

} // namespace
} // namespace vellora::test
