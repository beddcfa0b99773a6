// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small PDF files written byte by byte for tests that read PDF files made by
// others: numbered objects, a right cross-reference table and trailer.

#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace vellora::test {

// Objects 1..N in order; object 1 must be the catalog.
inline std::string SmallPdf(const std::vector<std::string>& Objects) {
    std::string Pdf = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> Offsets;
    for (std::size_t I = 0; I < Objects.size(); ++I) {
        Offsets.push_back(Pdf.size());
        Pdf += std::to_string(I + 1) + " 0 obj\n" + Objects[I] + "\nendobj\n";
    }
    const std::size_t XRef = Pdf.size();
    Pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t Offset : Offsets) {
        char Entry[21];
        std::snprintf(Entry, sizeof Entry, "%010zu 00000 n \n", Offset);
        Pdf += Entry;
    }
    Pdf += "trailer\n<< /Size " + std::to_string(Objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(XRef) + "\n%%EOF\n";
    return Pdf;
}

// A stream object with Data as it is and the dictionary entries Entries.
inline std::string StreamObject(const std::string& Data, const std::string& Entries = "") {
    return "<< /Length " + std::to_string(Data.size()) + (Entries.empty() ? "" : " " + Entries) + " >>\nstream\n" +
           Data + "\nendstream";
}

inline std::string Zlib(const std::string& Data) {
    uLongf Size = compressBound(Data.size());
    std::string Out(Size, '\0');
    compress(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(Data.data()), Data.size());
    Out.resize(Size);
    return Out;
}

} // namespace vellora::test
