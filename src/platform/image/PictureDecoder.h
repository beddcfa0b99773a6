// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/image/Picture.h"

namespace vellora {

class PictureFile;

enum class PictureFormat { Jpeg, Png, Bmp, Tiff, Gif, Webp, Heif };

// What a picture file holds, read from its header: the format and the size as the
// picture is meant to be seen (after its orientation).
struct PictureInfo {
    PictureFormat Format = PictureFormat::Jpeg;
    int Width = 0;
    int Height = 0;
    int Orientation = 1; // EXIF orientation (or TIFF's tag), 1 when none
    int Channels = 3;    // 1 for a gray picture, 3 for colour
};

// Opens a picture file: JPEG (8-bit colour, gray, CMYK, progressive), PNG, BMP, TIFF
// (first page), GIF (first frame), WebP and HEIF. Anything else, WMF and EMF
// included, is refused with an EPictureError naming the file, as are files that are
// not regular files, empty, cut short or damaged, and pictures too large to convert
// within bounded memory. Transparent parts come out laid over white paper.
class PictureDecoder {
public:
    explicit PictureDecoder(const std::string& Path);
    ~PictureDecoder();

    const PictureInfo& Info() const { return Info_; }

    // The picture scaled to exactly Width × Height, upright. It is read row by row
    // through an area-averaging scaler, so memory stays near the size asked for
    // whatever the picture's size (formats whose library decodes whole pictures are
    // limited in size instead). A JPEG is first decoded at the smallest of its
    // built-in reduced sizes (1/8 to 8/8) that still covers the size asked for.
    Picture DecodeToSize(int Width, int Height) const;

    // The picture upright at the size its reader decodes it: a JPEG at the smallest
    // reduced size covering MinWidth × MinHeight, other formats at full size. Refused
    // for pictures too large to hold whole.
    Picture Decode(int MinWidth, int MinHeight) const;

private:
    std::unique_ptr<PictureFile> File_;
    PictureInfo Info_;
};

} // namespace vellora
