// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace vellora {

int ReadExifOrientation(const std::uint8_t* Data, std::size_t Size) {
    static const unsigned char Header[] = {'E', 'x', 'i', 'f', 0, 0};
    if (Data == nullptr || Size < sizeof Header || std::memcmp(Data, Header, sizeof Header) != 0) return 1;
    // libexif checks every offset and count against the buffer it is given.
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> Exif(
        exif_data_new_from_data(Data, static_cast<unsigned int>(Size)), exif_data_unref);
    if (!Exif) return 1;
    ExifEntry* Entry = exif_content_get_entry(Exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!Entry || Entry->format != EXIF_FORMAT_SHORT || Entry->components < 1 || Entry->size < 2) return 1;
    const int Value = exif_get_short(Entry->data, exif_data_get_byte_order(Exif.get()));
    return Value >= 1 && Value <= 8 ? Value : 1;
}

Picture ApplyOrientation(Picture Stored, int Orientation) {
    if (Orientation < 2 || Orientation > 8) return Stored;
    const int W = Stored.Width;
    const int H = Stored.Height;
    const std::size_t C = static_cast<std::size_t>(Stored.Channels);
    Picture Shown;
    Shown.Channels = Stored.Channels;
    Shown.Width = SwapsSides(Orientation) ? H : W;
    Shown.Height = SwapsSides(Orientation) ? W : H;
    Shown.Rgb.resize(Stored.Rgb.size());
    // For every stored pixel, where it lands in the picture as shown.
    for (int Y = 0; Y < H; ++Y) {
        for (int X = 0; X < W; ++X) {
            int Tx = X, Ty = Y;
            switch (Orientation) {
            case 2: Tx = W - 1 - X; break; // mirrored left to right
            case 3:
                Tx = W - 1 - X;
                Ty = H - 1 - Y;
                break;                     // upside down
            case 4: Ty = H - 1 - Y; break; // mirrored top to bottom
            case 5:
                Tx = Y;
                Ty = X;
                break; // mirrored along the diagonal
            case 6:
                Tx = H - 1 - Y;
                Ty = X;
                break; // needs a quarter turn clockwise
            case 7:
                Tx = H - 1 - Y;
                Ty = W - 1 - X;
                break; // mirrored along the other diagonal
            case 8:
                Tx = Y;
                Ty = W - 1 - X;
                break; // needs a quarter turn anticlockwise
            }
            const std::size_t From = (static_cast<std::size_t>(Y) * W + X) * C;
            const std::size_t To = (static_cast<std::size_t>(Ty) * Shown.Width + Tx) * C;
            std::memcpy(&Shown.Rgb[To], &Stored.Rgb[From], C);
        }
    }
    return Shown;
}

} // namespace vellora
