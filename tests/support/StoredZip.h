// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A ZIP archive of uncompressed entries, enough for OpenDocument packages made by
// the tests (their "mimetype" entry must come first and be stored).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vellora::test {

inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& Entries) {
    std::string Out, Directory;
    const auto U16 = [](std::string& S, unsigned V) {
        S += static_cast<char>(V & 0xFF);
        S += static_cast<char>((V >> 8) & 0xFF);
    };
    const auto U32 = [&](std::string& S, std::uint32_t V) {
        U16(S, V & 0xFFFF);
        U16(S, V >> 16);
    };
    for (const auto& [Name, Data] : Entries) {
        const auto Crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
        const auto Offset = static_cast<std::uint32_t>(Out.size());
        const auto Size = static_cast<std::uint32_t>(Data.size());
        U32(Out, 0x04034b50);
        U16(Out, 20);   // version needed
        U16(Out, 0);    // flags
        U16(Out, 0);    // stored
        U16(Out, 0);    // time
        U16(Out, 0x21); // date: 1980-01-01
        U32(Out, Crc);
        U32(Out, Size);
        U32(Out, Size);
        U16(Out, static_cast<unsigned>(Name.size()));
        U16(Out, 0);
        Out += Name;
        Out += Data;
        U32(Directory, 0x02014b50);
        U16(Directory, 20); // made by
        U16(Directory, 20);
        U16(Directory, 0);
        U16(Directory, 0);
        U16(Directory, 0);
        U16(Directory, 0x21);
        U32(Directory, Crc);
        U32(Directory, Size);
        U32(Directory, Size);
        U16(Directory, static_cast<unsigned>(Name.size()));
        U16(Directory, 0); // extra
        U16(Directory, 0); // comment
        U16(Directory, 0); // disk
        U16(Directory, 0); // internal attributes
        U32(Directory, 0); // external attributes
        U32(Directory, Offset);
        Directory += Name;
    }
    const auto DirectoryAt = static_cast<std::uint32_t>(Out.size());
    Out += Directory;
    U32(Out, 0x06054b50);
    U16(Out, 0);
    U16(Out, 0);
    U16(Out, static_cast<unsigned>(Entries.size()));
    U16(Out, static_cast<unsigned>(Entries.size()));
    U32(Out, static_cast<std::uint32_t>(Directory.size()));
    U32(Out, DirectoryAt);
    U16(Out, 0);
    return Out;
}

// A presentation package (.odp) of Content (its content.xml) and the PNG pictures
// it names, each by its path in the package and its bytes.
inline std::string PresentationPackage(const std::string& Content,
                                       const std::vector<std::pair<std::string, std::string>>& Pictures = {}) {
    std::string Manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
)";
    std::vector<std::pair<std::string, std::string>> Entries = {
        {"mimetype", "application/vnd.oasis.opendocument.presentation"}, {"content.xml", Content}};
    for (const auto& [Path, Png] : Pictures) {
        Manifest += " <manifest:file-entry manifest:full-path=\"" + Path + "\" manifest:media-type=\"image/png\"/>\n";
        Entries.emplace_back(Path, Png);
    }
    Manifest += "</manifest:manifest>\n";
    Entries.emplace_back("META-INF/manifest.xml", Manifest);
    return StoredZip(Entries);
}

} // namespace vellora::test
