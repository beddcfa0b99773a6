// SPDX-License-Identifier: GPL-3.0-or-later
// File names and messages as the command line prints them: one line each, whatever
// the names hold.
#include "cli/TerminalText.h"

#include <gtest/gtest.h>

namespace vellora::cli {
namespace {

TEST(TerminalText, NamesWithControlCharactersOrQuotesAreShellQuoted) {
    struct Case {
        std::string Name, Printed;
    };
    const Case Cases[] = {
        {"/home/ann/report.pdf", "/home/ann/report.pdf"},
        {"/home/ann/two words.pdf", "/home/ann/two words.pdf"},
        {"caf\xC3\xA9.pdf", "caf\xC3\xA9.pdf"},
        {"a\nb", "'a'$'\\n''b'"},
        {"a\n", "'a'$'\\n'"},
        {"\nb", "''$'\\n''b'"},
        {"tab\there", "'tab'$'\\t''here'"},
        {"two\n\rlines", "'two'$'\\n\\r''lines'"},
        {"cr\r.pdf", "'cr'$'\\r''.pdf'"},
        {"esc\x1b[2J.pdf", "'esc'$'\\033''[2J.pdf'"},
        {"del\x7f", "'del'$'\\177'"},
        // U+009B, the one-character escape sequence of some terminals.
        {"csi\xC2\x9B"
         "2J",
         "'csi'$'\\302\\233''2J'"},
        {"it's.pdf", "'it'\\''s.pdf'"},
        // Bytes that are no UTF-8 character: a lone C1 byte, a cut sequence, an
        // overlong newline.
        {"lone\x9B", "'lone'$'\\233'"},
        {"cut\xE2\x82", "'cut'$'\\342\\202'"},
        {"over\xC0\x8A", "'over'$'\\300\\212'"},
        {"\xE2\x82\xAC and \xF0\x9F\x98\x80", "\xE2\x82\xAC and \xF0\x9F\x98\x80"},
    };
    for (const Case& C : Cases) EXPECT_EQ(ShellQuotedName(C.Name), C.Printed) << C.Printed;
}

TEST(TerminalText, MessagesStayOnOneLine) {
    EXPECT_EQ(OneLine("\"/tmp/a\nb.jpg\" is damaged."), "\"/tmp/a\\nb.jpg\" is damaged.");
    EXPECT_EQ(OneLine("x\r\x1b[Ay\xC2\x85z"), "x\\r\\033[Ay\\302\\205z");
    EXPECT_EQ(OneLine("plain, caf\xC3\xA9 and it's fine"), "plain, caf\xC3\xA9 and it's fine");
}

} // namespace
} // namespace vellora::cli
