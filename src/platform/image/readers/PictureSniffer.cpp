// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/Picture.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/image/readers/PictureMessages.h"
#include "platform/image/readers/PictureReader.h"

#include <algorithm>
#include <cstring>

namespace vellora {

namespace {

// The ISO media file brands of HEIF pictures (HEVC or AV1 coded) that libheif reads.
bool IsHeifBrand(const unsigned char* Brand) {
    // Brands are four bytes without a terminator, so they are compared by length and not as
    // strings.
    static const char* const Brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                         "mif1", "msf1", "avif", "avis", "mif2"};
    for (const char* B : Brands)
        if (std::memcmp(Brand, B, 4) == 0) return true;
    return false;
}

bool IsHeif(const unsigned char* Head, std::size_t N) {
    // An ftyp box starts with a 4-byte size, its type, the major brand and a minor version, 16
    // bytes in all.
    if (N < 16 || std::memcmp(Head + 4, "ftyp", 4) != 0) return false;
    // The major brand, then the compatible brands within the ftyp box.
    const std::size_t BoxSize = (std::size_t{Head[0]} << 24) | (std::size_t{Head[1]} << 16) |
                                (std::size_t{Head[2]} << 8) | std::size_t{Head[3]};
    if (IsHeifBrand(Head + 8)) return true;
    // Starts behind the minor version at 12 to 15, which is no brand. A box size of 24 tests
    // offsets 16 and 20; the smaller of box and bytes read keeps the search inside both.
    for (std::size_t At = 16; At + 4 <= std::min(BoxSize, N); At += 4)
        if (IsHeifBrand(Head + At)) return true;
    return false;
}

} // namespace

std::unique_ptr<PictureReader> OpenPictureReader(const PictureFile& File) {
    // 64 bytes cover every signature below, and each test checks N before comparing, so a very
    // short file simply matches none.
    unsigned char Head[64] = {};
    const std::size_t N = File.ReadAt(0, Head, sizeof Head);
    const std::string& Path = File.Path();
    if (N == 0) throw EPictureError(Quoted(Path) + " is empty; choose a picture file.");
    if (N >= 3 && Head[0] == 0xFF && Head[1] == 0xD8 && Head[2] == 0xFF) return OpenJpegReader(File);
    if (N >= 8 && std::memcmp(Head, "\x89PNG\r\n\x1a\n", 8) == 0) return OpenPngReader(File);
    if (N >= 2 && Head[0] == 'B' && Head[1] == 'M') return OpenBmpReader(File);
    // These signatures contain zero bytes, so memcmp with a fixed length is needed; a string
    // comparison would stop at them.
    if (N >= 4 && (std::memcmp(Head, "II*\0", 4) == 0 || std::memcmp(Head, "MM\0*", 4) == 0 ||
                   std::memcmp(Head, "II+\0", 4) == 0 || std::memcmp(Head, "MM\0+", 4) == 0))
        return OpenTiffReader(File);
    if (N >= 6 && (std::memcmp(Head, "GIF87a", 6) == 0 || std::memcmp(Head, "GIF89a", 6) == 0))
        return OpenGifReader(File);
    // RIFF also wraps other kinds of data, so the form name at offset 8 must match too; the size
    // between them is not looked at.
    if (N >= 12 && std::memcmp(Head, "RIFF", 4) == 0 && std::memcmp(Head + 8, "WEBP", 4) == 0)
        return OpenWebpReader(File);
    if (IsHeif(Head, N)) return OpenHeifReader(File);
    // Metafiles are recognised only to give advice that fits; nothing here opens them.
    const bool PlaceableWmf = N >= 4 && std::memcmp(Head, "\xD7\xCD\xC6\x9A", 4) == 0;
    const bool PlainWmf = N >= 4 && (Head[0] == 1 || Head[0] == 2) && Head[1] == 0 && Head[2] == 9 && Head[3] == 0;
    // The mark lies at offsets 40 to 43, hence the 44 bytes.
    const bool Emf = N >= 44 && Head[0] == 1 && Head[1] == 0 && Head[2] == 0 && Head[3] == 0 &&
                     std::memcmp(Head + 40, " EMF", 4) == 0;
    if (PlaceableWmf || PlainWmf || Emf)
        throw EPictureError(Quoted(Path) + " is a Windows metafile (WMF/EMF), which cannot be converted; "
                                           "save it as JPEG or PNG first.");
    throw EPictureError(Quoted(Path) + " is not a JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF picture.");
}

} // namespace vellora
