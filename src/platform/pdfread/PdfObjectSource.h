// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/PlatformError.h"

namespace vellora {

// A PDF file that cannot be read as objects: encrypted, damaged, or not a PDF at
// all. The message names the file as the caller described it.
class EPdfSourceError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// An indirect object's number and generation in the file it was read from.
struct PdfObjectId {
    int Number = 0;
    int Generation = 0;
    // Written out rather than defaulted as <=>: the files that include qpdf's headers
    // are compiled as C++17 by clang (see this folder's CMakeLists.txt).
    bool operator==(const PdfObjectId& Other) const { return Number == Other.Number && Generation == Other.Generation; }
    bool operator<(const PdfObjectId& Other) const {
        return Number != Other.Number ? Number < Other.Number : Generation < Other.Generation;
    }
};

struct PdfDictionaryEntry;

// One value as the file holds it, references left as references: what a writer
// needs to write it again under its own numbers.
struct PdfValue {
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Real, Name, String, Array, Dictionary, Reference };

    Kind Type = Kind::Null;
    bool Boolean = false;
    long long Integer = 0;
    // Real: the number as written ("0.5", "-12"); Name: its characters without the
    // slash, # escapes resolved; String: its bytes.
    std::string Text;
    std::vector<PdfValue> Items;
    // Keys without the slash, in byte order, each once.
    // (A vector of a type declared after this one: a pair of an incomplete type is
    // refused by some compilers.)
    std::vector<PdfDictionaryEntry> Entries;
    PdfObjectId Target;

    // The entry Key of a dictionary; null for a missing key or another kind.
    const PdfValue* Find(std::string_view Key) const;
    bool IsName(std::string_view Name) const { return Type == Kind::Name && Text == Name; }
};

// One entry of a dictionary: its key without the slash, and its value.
struct PdfDictionaryEntry {
    std::string Key;
    PdfValue Value;
};

// An indirect object: its value, and for a stream its dictionary as Value and its
// data exactly as stored (still encoded by its filters).
struct PdfSourceObject {
    PdfValue Value;
    bool IsStream = false;
    std::string RawData;
};

// A link of a page to a web address: its rectangle in the page's space (lower-left,
// upper-right) and the address.
struct PdfSourceLink {
    std::array<double, 4> Rect{};
    std::string Uri;
};

// What drawing one page elsewhere takes: the area it shows, its turn, its
// resources and its content streams in order, and its links to web addresses.
struct PdfSourcePage {
    // The crop box (the media box when there is none), lower-left then upper-right.
    std::array<double, 4> Box{};
    // Clockwise quarter turns in degrees: 0, 90, 180 or 270.
    int Rotate = 0;
    // The resources, inherited where the page has none of its own: a dictionary or a
    // reference to one; null when there are none.
    PdfValue Resources;
    // The page's transparency group, null when it has none.
    PdfValue Group;
    std::vector<PdfObjectId> Contents;
    // Links within the document (to a page or a named place) are not among them.
    std::vector<PdfSourceLink> Links;
};

// A PDF file read as objects, one object at a time, so memory follows what is read
// rather than the file's size. Pages are numbered from 1.
class IPdfObjectSource {
public:
    virtual ~IPdfObjectSource() = default;
    virtual int PageCount() const = 0;
    // The version its header or catalog gives, as "1.6".
    virtual std::string Version() const = 0;
    virtual PdfSourcePage Page(int Index) = 0;
    // Throws EPdfSourceError for an object the file does not hold or cannot give.
    virtual PdfSourceObject Object(PdfObjectId Id) = 0;
    // The data of stream Id decoded by its filters; throws EPdfSourceError when a
    // filter cannot be undone or the data would grow past MaxSize bytes (a few
    // stored bytes can unpack to gigabytes).
    virtual std::string DecodedStream(PdfObjectId Id, std::size_t MaxSize) = 0;
};

// Opens the PDF file Path, described as What in messages ("the office's export of
// report.doc"). Throws EPdfSourceError when it is encrypted, damaged (the reader
// had to repair it, or cannot), or no PDF.
std::unique_ptr<IPdfObjectSource> OpenPdfObjectSource(const std::string& Path, const std::string& What);

} // namespace vellora
