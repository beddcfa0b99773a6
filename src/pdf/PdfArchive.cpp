// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfArchive.h"

#include <cstdio>
#include <cstdlib>

#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfSyntax.h"
#include "pdf/Utf8Text.h"
#include "pdf/XmpMetadata.h"

namespace vellora {

// Holds the rules an archive document adds to ordinary PDF output, and writes the extra objects it
// needs. CheckArchive vets the colour profile before a document is begun; while the document is
// finished, the text and date helpers shape the information dictionary, and CheckEmbeddable
// refuses a font whose licence flags forbid embedding. SaveArchiveObjects has to run before the
// catalog is written, because ArchiveCatalogEntries turns the object numbers it returns into
// catalog lines. The functions keep no state of their own: what they need comes from their
// arguments, and refusals are raised as EPdfArchiveError.
const char* ArchivePart(TPDFArchiveLevel Level) {
    return Level == TPDFArchiveLevel::A1b ? "1" : "2";
}

void CheckArchive(const TPDFArchive& Archive) {
    // A document without an archive level needs no profile, so an empty one passes here.
    if (Archive.Level == TPDFArchiveLevel::None) return;
    const auto& P = Archive.OutputProfile;
    // An ICC header is 128 bytes: the version's major number at byte 8, the data
    // colour space at 16, the signature "acsp" at 36.
    if (P.size() < 128 || P[36] != 'a' || P[37] != 'c' || P[38] != 's' || P[39] != 'p')
        throw EPdfArchiveError("The PDF/A file needs an sRGB colour profile, and none could be read");
    // The size test above has already made these indexes valid. The field's fourth character is
    // not compared.
    if (P[16] != 'R' || P[17] != 'G' || P[18] != 'B')
        throw EPdfArchiveError("The PDF/A file needs an RGB colour profile, and the one given is not");
    // The version limit binds the first level alone: with A2b a profile whose byte 8 is 4 is
    // accepted.
    if (Archive.Level == TPDFArchiveLevel::A1b && P[8] >= 4)
        throw EPdfArchiveError("A PDF/A-1 file needs a colour profile older than version 4");
}

std::string ArchiveInfoDate(const TPDFDateTime& T) {
    // The sign is written separately, so the hours and minutes come from the absolute value: -210
    // gives 3 and 30, written as -03'30'. Dividing the negative number would put a second minus
    // sign into the text.
    const int Offset = std::abs(T.UtcOffsetMinutes);
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", T.Year, T.Month, T.Day, T.Hour, T.Minute,
                  T.Second, T.UtcOffsetMinutes < 0 ? '-' : '+', Offset / 60, Offset % 60);
    return Buf;
}

std::string ArchiveText(const std::string& Value) {
    std::u32string Kept;
    // Characters are dropped, not replaced, and tabs and line breaks go too: "a", tab, "b" becomes
    // "ab".
    for (char32_t C : DecodeUtf8(Value))
        if (C >= 0x20 && C != 0x7F && !(C >= 0x80 && C < 0xA0) && C != 0xFFFE && C != 0xFFFF) Kept += C;
    return EncodeUtf8(Kept);
}

std::string ArchiveInfoString(const std::string& Value) {
    const std::u32string Text = DecodeUtf8(ArchiveText(Value));
    // Empty text stays Ascii and is written as "()".
    bool Ascii = true;
    for (char32_t C : Text) Ascii = Ascii && C < 0x80;
    if (Ascii) return "(" + EscapeString(ArchiveText(Value)) + ")";
    static const char Digits[] = "0123456789ABCDEF";
    // FEFF is the byte order mark that tells a reader the string is UTF-16BE and not a single-byte
    // encoding.
    std::string Hex = "<FEFF";
    auto Unit = [&](std::uint32_t U) {
        for (int Shift = 12; Shift >= 0; Shift -= 4) Hex += Digits[(U >> Shift) & 0xF];
    };
    for (char32_t C : Text) {
        if (C >= 0x10000) {
            // Characters above U+FFFF take a surrogate pair. U+1F600 less 0x10000 is 0xF600: its
            // upper bits give D83D, its lower ten bits DE00.
            Unit(0xD800 + ((C - 0x10000) >> 10));
            Unit(0xDC00 + ((C - 0x10000) & 0x3FF));
        } else {
            Unit(C);
        }
    }
    return Hex + ">";
}

std::string EmbeddedStandIn(int StdIndex) {
    // Liberation's three families keep the widths of the standard faces code for code.
    if (StdIndex >= 0 && StdIndex <= 3) return "Liberation Sans";
    // Four consecutive indexes share a family. The result carries no bold or italic, so the caller
    // has to take the style from the index itself.
    if (StdIndex >= 4 && StdIndex <= 7) return "Liberation Serif";
    if (StdIndex >= 8 && StdIndex <= 11) return "Liberation Mono";
    return {};
}

bool MayBeEmbedded(const FontTableSource& Face) {
    const auto Os2 = Face.Table(FontTag("OS/2"));
    // fsType is the big-endian 16-bit value at offset 8.
    if (!Os2 || Os2->size() < 10) return true;
    // The cases are told apart by bits 1 to 3: a value of 0x0002 is refused, while 0x0006 also has
    // the preview bit, leaves 6 after the mask and is allowed.
    const unsigned FsType = static_cast<unsigned>((*Os2)[8] << 8 | (*Os2)[9]);
    if (FsType & 0x0200) return false;
    return (FsType & 0x000E) != 0x0002;
}

void CheckEmbeddable(const FontTableSource& Face, const std::string& FontName) {
    if (!MayBeEmbedded(Face))
        throw EPdfArchiveError("The font " + FontName +
                               " may not be embedded by its licence, which a PDF/A file requires");
}

TPDFArchiveObjects SaveArchiveObjects(TPDFDocument& Document) {
    TPDFArchiveObjects Objects;
    // The metadata stays unfiltered: the first level forbids a filter on it, and
    // archive tools read it as plain text.
    const std::string Xmp = XmpPacket(Document.DocumentInfo(), Document.Archive().Level);
    // The number is still 0, so StartObj hands out a new one and stores it in Objects for the
    // catalog.
    Document.StartObj(Objects.MetadataObjNum);
    Document.WriteText("/Type /Metadata");
    Document.WriteText("/Subtype /XML");
    // The length counts the packet alone; the line break WriteText adds after it lies outside the
    // stream's data.
    Document.WriteText("/Length " + std::to_string(Xmp.size()));
    Document.CloseDict();
    Document.StartStream();
    Document.WriteText(Xmp);
    Document.CloseStream();
    Document.CloseObj();

    const auto& Profile = Document.Archive().OutputProfile;
    int ProfileObjNum = 0;
    Document.StartObj(ProfileObjNum);
    // Three components, matching the RGB colour space that CheckArchive insists on.
    Document.WriteText("/N 3");
    Document.WriteText("/Length " + std::to_string(Profile.size()));
    Document.CloseDict();
    Document.StartStream();
    Document.WriteBytes(Profile.data(), Profile.size());
    // Writes just a line break, so that endstream starts on its own line after the binary data.
    Document.WriteText("");
    Document.CloseStream();
    Document.CloseObj();

    Document.StartObj(Objects.OutputIntentObjNum);
    Document.WriteText("/Type /OutputIntent");
    // This subtype is the same for both archive levels; the 1 in it does not follow Level.
    Document.WriteText("/S /GTS_PDFA1");
    Document.WriteText("/OutputConditionIdentifier (sRGB IEC61966-2.1)");
    Document.WriteText("/RegistryName (http://www.color.org)");
    Document.WriteText("/Info (sRGB IEC61966-2.1)");
    Document.WriteText("/DestOutputProfile " + std::to_string(ProfileObjNum) + " 0 R");
    Document.CloseDict();
    Document.CloseObj();
    return Objects;
}

std::vector<std::string> ArchiveCatalogEntries(const TPDFArchiveObjects& Objects) {
    return {"/Metadata " + std::to_string(Objects.MetadataObjNum) + " 0 R",
            "/OutputIntents [" + std::to_string(Objects.OutputIntentObjNum) + " 0 R]"};
}

} // namespace vellora
