// SPDX-License-Identifier: GPL-3.0-or-later
// One subset per process, for a like-for-like timing next to the hb-subset
// command, which also reads a font file: font-subset-once FONTFILE TEXT OUTPUT.
// TEXT is the characters in Windows-1252, or @FILE to read them from a file.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/TrueTypeSubset.h"
#include "pdf/WinAnsi.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font-subset-once FONTFILE TEXT OUTPUT\n");
        return 2;
    }
    std::string Text = argv[2];
    if (!Text.empty() && Text[0] == '@') {
        std::ifstream TextFile(Text.substr(1), std::ios::binary);
        Text.assign(std::istreambuf_iterator<char>(TextFile), std::istreambuf_iterator<char>());
    }
    std::vector<std::uint16_t> Codes;
    for (unsigned char C : Text) Codes.push_back(vellora::WinAnsiToUnicode(C));
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    std::vector<std::uint8_t> Out;
    try {
        // The font file is mapped, as the writer reads installed faces.
        const auto Font = vellora::MemoryFontTableSource::FromFile(argv[1]);
        vellora::CreateFontSubset(*Font, "Subset", 0, Out, static_cast<std::uint16_t>(Codes.size()), Codes.data());
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    std::ofstream(argv[3], std::ios::binary)
        .write(reinterpret_cast<const char*>(Out.data()), static_cast<std::streamsize>(Out.size()));
    return 0;
}
