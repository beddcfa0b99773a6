// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/PdfDocInfo.h"
#include "platform/fonts/FontTableSource.h"

namespace vellora {

class TPDFDocument;

// The archive level a document is written to. None writes the classic file, byte
// for byte as without the option.
enum class TPDFArchiveLevel : std::uint8_t { None, A1b, A2b };

// What an archive document needs besides its level: the colour profile its output
// intent embeds, an sRGB ICC profile (older than version 4 for the first level,
// which reads no later one). The writer opens no file, so the caller hands the profile's bytes over.
struct TPDFArchive {
    TPDFArchiveLevel Level = TPDFArchiveLevel::None;
    std::vector<std::uint8_t> OutputProfile;
};

// "1" or "2", the part an identification names.
const char* ArchivePart(TPDFArchiveLevel Level);

// Raises EPdfArchiveError with a sentence saying why Archive cannot be written: an
// empty profile, or one that is not an RGB ICC profile of a version the level reads.
void CheckArchive(const TPDFArchive& Archive);

// An information-dictionary date with its offset from UTC, "D:yyyymmddhhnnss+hh'nn'",
// as the archive levels ask, so that it names the same moment as the metadata.
std::string ArchiveInfoDate(const TPDFDateTime& Time);

// A value of the information dictionary as an archive document holds it: valid
// UTF-8 (a stray byte becomes '?') without control characters, which XML cannot
// carry. Both the dictionary and the metadata are written from it.
std::string ArchiveText(const std::string& Value);
// The dictionary's string for such a value: a literal string when it is ASCII,
// else UTF-16BE with its byte order mark, so readers decode it as the metadata.
std::string ArchiveInfoString(const std::string& Value);

// The standard font an archive document draws through an embedded face instead: the
// metric-compatible installed family for standard fonts 0 to 11 (same widths, so text
// is laid out as before); empty for Symbol and ZapfDingbats, which have none.
std::string EmbeddedStandIn(int StdIndex);

// Whether the face's licence lets a document embed its outlines, by the embedding
// flags of its "OS/2" table: not for restricted-licence embedding (0x0002 without
// the preview 0x0004 or editable 0x0008 permission), nor for bitmap-only (0x0200).
// A face without a readable table carries no restriction.
bool MayBeEmbedded(const FontTableSource& Face);
// Raises EPdfArchiveError naming FontName when Face may not be embedded.
void CheckEmbeddable(const FontTableSource& Face, const std::string& FontName);

// Writes the metadata stream and the output intent of an archive document, before its
// catalog; the catalog then lists them (ArchiveCatalogEntries).
struct TPDFArchiveObjects {
    int MetadataObjNum = 0;
    int OutputIntentObjNum = 0;
};
TPDFArchiveObjects SaveArchiveObjects(TPDFDocument& Document);
// The catalog's lines that point at them.
std::vector<std::string> ArchiveCatalogEntries(const TPDFArchiveObjects& Objects);

} // namespace vellora
