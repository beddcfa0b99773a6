#include "cli/TerminalText.h"

#include <cstdio>

namespace vellora::cli {

namespace {

// The length of the control character at Text[At], or 0 when there is none.
std::size_t ControlAt(const std::string& Text, std::size_t At) {
    const auto Byte = static_cast<unsigned char>(Text[At]);
    if (Byte < 0x20 || Byte == 0x7F) return 1;
    // U+0080..U+009F: C2 80..C2 9F.
    if (Byte == 0xC2 && At + 1 < Text.size()) {
        const auto Next = static_cast<unsigned char>(Text[At + 1]);
        if (Next >= 0x80 && Next <= 0x9F) return 2;
    }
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

std::string ShellQuotedName(const std::string& Name) {
    bool Plain = true;
    for (std::size_t I = 0; I < Name.size() && Plain; ++I) Plain = Name[I] != '\'' && ControlAt(Name, I) == 0;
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
            Out += Name[I++];
            continue;
        }
        // Closes the quotes, writes the character as $'…', reopens them.
        Out += "'$'" + Escaped(Name, I, Length) + "''";
        I += Length;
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
            Out += Message[I++];
            continue;
        }
        Out += Escaped(Message, I, Length);
        I += Length;
    }
    return Out;
}

} // namespace vellora::cli
