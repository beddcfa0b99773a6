// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

#include <cstdio>

namespace vellora::cli {

namespace {

// The length of a well-formed UTF-8 character at Text[At] (a lone ASCII byte is
// one), or 0 when the bytes there are not one.
std::size_t CharacterAt(std::string_view Text, std::size_t At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    if (Byte < 0x80) return 1;
    std::size_t Length = 0;
    char32_t Code = 0, Least = 0;
    if ((Byte & 0xE0) == 0xC0)
        Length = 2, Code = Byte & 0x1F, Least = 0x80;
    else if ((Byte & 0xF0) == 0xE0)
        Length = 3, Code = Byte & 0x0F, Least = 0x800;
    else if ((Byte & 0xF8) == 0xF0)
        Length = 4, Code = Byte & 0x07, Least = 0x10000;
    else
        return 0;
    if (At + Length > Text.size()) return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        const auto Next = static_cast<unsigned char>(Text[At + I]);
        if ((Next & 0xC0) != 0x80) return 0;
        Code = Code << 6 | (Next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if (Code < Least || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF) return 0;
    return Length;
}

// The length of what must be escaped at Text[At], or 0 when nothing must: a control
// character, or a byte that is not part of a well-formed character (a terminal
// reading it another way could take it for one).
std::size_t ControlAt(const std::string& Text, std::size_t At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    if (Byte < 0x20 || Byte == 0x7F) return 1;
    const std::size_t Length = CharacterAt(Text, At);
    if (Length == 0) return 1;
    // U+0080..U+009F: C2 80..C2 9F.
    if (Length == 2 && Byte == 0xC2 && static_cast<unsigned char>(Text[At + 1]) <= 0x9F) return 2;
    return 0;
}

std::string Escaped(const std::string& Text, std::size_t At, std::size_t Length) {
    std::string Out;
    for (std::size_t I = At; I < At + Length; ++I) {
        switch (Text[I]) {
        case '\n': Out += "\\n"; break;
        case '\t': Out += "\\t"; break;
        case '\r': Out += "\\r"; break;
        default: {
            char Octal[8];
            std::snprintf(Octal, sizeof Octal, "\\%03o", static_cast<unsigned char>(Text[I]));
            Out += Octal;
        }
        }
    }
    return Out;
}

} // namespace

std::size_t Utf8CharacterLength(std::string_view Text, std::size_t At) {
    return CharacterAt(Text, At);
}

std::string ShellQuotedName(const std::string& Name) {
    bool Plain = true;
    for (std::size_t I = 0; I < Name.size() && Plain; I += Plain ? CharacterAt(Name, I) : 0)
        Plain = Name[I] != '\'' && ControlAt(Name, I) == 0;
    if (Plain) return Name;

    std::string Out = "'";
    for (std::size_t I = 0; I < Name.size();) {
        if (Name[I] == '\'') {
            Out += "'\\''";
            ++I;
            continue;
        }
        const std::size_t Length = ControlAt(Name, I);
        if (Length == 0) {
            const std::size_t Character = CharacterAt(Name, I);
            Out.append(Name, I, Character);
            I += Character;
            continue;
        }
        // Closes the quotes, writes the run of such characters as $'…', reopens them.
        Out += "'$'";
        for (std::size_t Run = Length; Run > 0; Run = I < Name.size() ? ControlAt(Name, I) : 0) {
            Out += Escaped(Name, I, Run);
            I += Run;
        }
        Out += "''";
    }
    Out += "'";
    // A name that ends in a control character leaves an empty pair behind: drop it,
    // as ls does.
    if (Out.size() >= 3 && Out.compare(Out.size() - 3, 3, "'''") == 0) Out.resize(Out.size() - 2);
    return Out;
}

std::string OneLine(const std::string& Message) {
    std::string Out;
    Out.reserve(Message.size());
    for (std::size_t I = 0; I < Message.size();) {
        const std::size_t Length = ControlAt(Message, I);
        if (Length == 0) {
            const std::size_t Character = CharacterAt(Message, I);
            Out.append(Message, I, Character);
            I += Character;
            continue;
        }
        Out += Escaped(Message, I, Length);
        I += Length;
    }
    return Out;
}

} // namespace vellora::cli
