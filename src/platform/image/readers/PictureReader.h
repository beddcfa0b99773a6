// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "platform/image/PictureDecoder.h"

namespace vellora {

class PictureFile;

// A picture read row by row, top to bottom as stored (before its orientation), with
// 8-bit samples and transparency already laid over white.
class PictureReader {
public:
    virtual ~PictureReader() = default;

    PictureFormat Format() const { return Format_; }
    int StoredWidth() const { return StoredWidth_; }
    int StoredHeight() const { return StoredHeight_; }
    int Channels() const { return Channels_; } // 1 gray, 3 colour
    int Orientation() const { return Orientation_; }

    // Chooses the size rows come at: readers able to decode at a reduced size pick
    // the smallest covering MinWidth × MinHeight; others keep the stored size. Called
    // once, before the first ReadRow.
    virtual void Start(int MinWidth, int MinHeight) = 0;
    int Width() const { return Width_; }
    int Height() const { return Height_; }

    // Fills Row with the next row: Width() × Channels() samples.
    virtual void ReadRow(std::uint8_t* Row) = 0;

protected:
    PictureFormat Format_ = PictureFormat::Jpeg;
    int StoredWidth_ = 0;
    int StoredHeight_ = 0;
    int Channels_ = 3;
    int Orientation_ = 1;
    int Width_ = 0;
    int Height_ = 0;
};

// Recognises the file's format from its first bytes and opens the reader for it,
// which reads and checks the header. Raises EPictureError naming the file.
std::unique_ptr<PictureReader> OpenPictureReader(const PictureFile& File);

std::unique_ptr<PictureReader> OpenJpegReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenPngReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenBmpReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenTiffReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenGifReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenWebpReader(const PictureFile& File);
std::unique_ptr<PictureReader> OpenHeifReader(const PictureFile& File);

// Lays a sample with alpha over white paper.
inline std::uint8_t OverWhite(int Sample, int Alpha) {
    return static_cast<std::uint8_t>((Sample * Alpha + 255 * (255 - Alpha) + 127) / 255);
}

} // namespace vellora
