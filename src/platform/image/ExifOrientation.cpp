#include "platform/image/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>

namespace vellora {

int ReadExifOrientation(const std::uint8_t* Data, std::size_t Size) {
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (Data == nullptr || Size < sizeof kHeader || std::memcmp(Data, kHeader, sizeof kHeader) != 0) return 1;
    // libexif checks every offset and count against the buffer it is given.
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif(
        exif_data_new_from_data(Data, static_cast<unsigned int>(Size)), exif_data_unref);
    if (!exif) return 1;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

Picture ApplyOrientation(const Picture& Stored, int Orientation) {
    if (Orientation < 2 || Orientation > 8) return Stored;
    const int w = Stored.Width;
    const int h = Stored.Height;
    Picture shown;
    shown.Width = SwapsSides(Orientation) ? h : w;
    shown.Height = SwapsSides(Orientation) ? w : h;
    shown.Rgb.resize(Stored.Rgb.size());
    // For every stored pixel, where it lands in the picture as shown.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx = x, ty = y;
            switch (Orientation) {
            case 2: tx = w - 1 - x; break;                 // mirrored left to right
            case 3: tx = w - 1 - x; ty = h - 1 - y; break; // upside down
            case 4: ty = h - 1 - y; break;                 // mirrored top to bottom
            case 5: tx = y; ty = x; break;                 // mirrored along the diagonal
            case 6: tx = h - 1 - y; ty = x; break;         // needs a quarter turn clockwise
            case 7: tx = h - 1 - y; ty = w - 1 - x; break; // mirrored along the other diagonal
            case 8: tx = y; ty = w - 1 - x; break;         // needs a quarter turn anticlockwise
            }
            const std::size_t from = (static_cast<std::size_t>(y) * w + x) * 3;
            const std::size_t to = (static_cast<std::size_t>(ty) * shown.Width + tx) * 3;
            std::memcpy(&shown.Rgb[to], &Stored.Rgb[from], 3);
        }
    }
    return shown;
}

} // namespace vellora
