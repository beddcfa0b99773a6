// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WordPageImage.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include "platform/image/JpegEncoder.h"
#include "platform/system/Text.h"

namespace vellora {

namespace {

// Shifting out the lowest byte first makes the file little-endian whatever the machine's own
// order: 3780 (0x0EC4) in four bytes becomes C4 0E 00 00.
void PutLE(std::string& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}

// A bottom-up 24-bit BITMAPINFOHEADER file, rows padded to four bytes.
void SaveBmp(const Picture& Page, const std::string& FileName) {
    // Adding 3 and clearing the low two bits rounds up to a multiple of four: a width of 5 needs
    // 15 bytes, gets 16, and the loop below appends one zero byte.
    const std::uint32_t RowSize = (static_cast<std::uint32_t>(Page.Width) * 3 + 3) & ~3u;
    const std::uint64_t ImageSize = static_cast<std::uint64_t>(RowSize) * Page.Height;
    // The size is computed in 64 bits so that this test sees the true value; the header fields
    // written below hold only 32 bits. The 54 bytes are the 14-byte file header plus the 40-byte
    // info header.
    if (ImageSize + 54 > 0xFFFFFFFFu) throw EPictureError("The picture is too large for " + FileName);
    std::string Out;
    Out.reserve(54 + ImageSize);
    Out += "BM";
    PutLE(Out, static_cast<std::uint32_t>(54 + ImageSize), 4);
    PutLE(Out, 0, 4);
    PutLE(Out, 54, 4); // offset of the pixels
    PutLE(Out, 40, 4); // size of the info header
    PutLE(Out, static_cast<std::uint32_t>(Page.Width), 4);
    PutLE(Out, static_cast<std::uint32_t>(Page.Height), 4);
    PutLE(Out, 1, 2);
    PutLE(Out, 24, 2);
    PutLE(Out, 0, 4);
    PutLE(Out, static_cast<std::uint32_t>(ImageSize), 4);
    PutLE(Out, 3780, 4); // 96 pixels per inch
    PutLE(Out, 3780, 4);
    PutLE(Out, 0, 4);
    PutLE(Out, 0, 4);
    // A positive height in the header means the last row is stored first, so the rows are walked
    // backwards.
    for (int Y = Page.Height - 1; Y >= 0; --Y) {
        const std::uint8_t* Row = Page.Rgb.data() + static_cast<std::size_t>(Y) * Page.Width * 3;
        for (int X = 0; X < Page.Width; ++X) {
            // Bitmap pixels are stored blue, green, red, the reverse of the order in Rgb.
            Out.push_back(static_cast<char>(Row[X * 3 + 2]));
            Out.push_back(static_cast<char>(Row[X * 3 + 1]));
            Out.push_back(static_cast<char>(Row[X * 3]));
        }
        Out.append(RowSize - static_cast<std::uint32_t>(Page.Width) * 3, '\0');
    }
    std::ofstream File(FileName, std::ios::binary | std::ios::trunc);
    File.write(Out.data(), static_cast<std::streamsize>(Out.size()));
    File.close();
    // Checked after the close, so one test covers a failed open, a short write and a failure while
    // the last buffered bytes are flushed.
    if (!File) throw EPictureError("\"" + FileName + "\" cannot be written");
}

void SaveJpeg(const Picture& Page, const std::string& FileName, int Quality) {
    // Tested before the file is opened, because "wb" would already have emptied an existing file
    // of that name.
    if (Quality < 1 || Quality > 100)
        throw EPictureError("JPEG quality " + std::to_string(Quality) + " is outside 1..100");
    // The owner closes the file if EncodeJpeg throws.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "wb"), std::fclose);
    if (!File) throw EPictureError("\"" + FileName + "\" cannot be written");
    EncodeJpeg(Page, Quality, File.get(), FileName);
    // Released and closed by hand because the deleter would drop the result of fclose, and
    // buffered data may fail to reach the disk only at this point.
    if (std::fclose(File.release()) != 0) throw EPictureError("\"" + FileName + "\" cannot be written");
}

bool HasBmpExtension(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    const auto Dot = FileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.bmp/page" has no extension and is saved
    // as JPEG.
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return false;
    return UpperAscii(FileName.substr(Dot)) == ".BMP";
}

} // namespace

void SaveWordPageImage(const Picture& Page, const std::string& FileName, int Quality) {
    // SaveBmp indexes Rgb by width and height without bounds checks, so the buffer must hold
    // exactly three bytes a pixel.
    if (Page.Width < 1 || Page.Height < 1 || Page.Rgb.size() != static_cast<std::size_t>(Page.Width) * Page.Height * 3)
        throw EPictureError("\"" + FileName + "\": nothing to write (empty picture)");
    if (HasBmpExtension(FileName))
        SaveBmp(Page, FileName);
    else
        SaveJpeg(Page, FileName, Quality);
}

} // namespace vellora
