// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vellora::cli {

// Text printed line by line, as scripts and terminals read it: a newline, a carriage
// return or an escape sequence inside a file name must not start or rewrite a line.
// Control characters are the C0 ones, DEL, and the C1 ones in their UTF-8 form;
// bytes that are not well-formed UTF-8 are escaped as well.

// The length of the well-formed UTF-8 character at Text[At] (an ASCII byte is one),
// or 0 when the bytes there are not one: overlong forms, surrogates and values past
// U+10FFFF are not characters.
std::size_t Utf8CharacterLength(std::string_view Text, std::size_t At);

// A file name as a shell would take it back, the way ls quotes names on a terminal:
// unchanged when it holds no control character and no single quote; otherwise in
// single quotes, each control character as $'\n' or $'\ooo' and each quote as \'.
// For example a newline between a and b: 'a'$'\n''b'.
std::string ShellQuotedName(const std::string& Name);

// A message kept on one line: each control character written as a backslash escape
// (\n, \t, \r or \ooo), everything else as it is.
std::string OneLine(const std::string& Message);

} // namespace vellora::cli
