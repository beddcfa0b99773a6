#pragma once

#include <string>

#include "platform/image/Picture.h"

namespace vellora {

enum class PictureFormat { Jpeg, Png, Bmp };

// What a picture file holds, read from its header: the format and the size as the
// picture is meant to be seen (after its EXIF orientation).
struct PictureInfo {
    PictureFormat Format = PictureFormat::Jpeg;
    int Width = 0;
    int Height = 0;
    int Orientation = 1; // EXIF orientation, 1 when none
};

// Opens a picture file. JPEG (colour, grayscale, CMYK, progressive), PNG and BMP are
// read; anything else, WMF and EMF included, is refused with an EPictureError naming
// the file, as are empty, cut-short and absurdly large pictures.
class PictureDecoder {
public:
    explicit PictureDecoder(const std::string& Path);

    const PictureInfo& Info() const { return info_; }

    // Decodes the picture, upright. A JPEG is decoded at the smallest of its built-in
    // reduced sizes (1/8 to 8/8) that still covers MinWidth × MinHeight of the upright
    // picture, so a large photo is never decoded in full when only a page's worth of
    // pixels is needed; other formats come at full size.
    Picture Decode(int MinWidth, int MinHeight) const;

private:
    std::string path_;
    PictureInfo info_;
};

} // namespace vellora
