#include "convert/WordPageImage.h"

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace vellora {

namespace {

void CheckPicture(const RgbBitmap& Picture, const std::string& FileName) {
    if (Picture.Width < 1 || Picture.Height < 1 ||
        Picture.Pixels.size() != static_cast<std::size_t>(Picture.Width) * Picture.Height * 3)
        throw std::runtime_error("Cannot save an empty or inconsistent picture as " + FileName);
}

void WriteFile(const std::string& FileName, const unsigned char* Data, std::size_t Size) {
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    Out.close();
    if (!Out) throw std::runtime_error("Cannot write the picture file " + FileName);
}

// libjpeg reports errors by calling error_exit, which must not return; jumping back
// is the library's documented way, since exceptions cannot cross its C frames.
struct JpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr Info) {
    auto* Error = reinterpret_cast<JpegError*>(Info->err);
    Info->err->format_message(Info, Error->Message);
    std::longjmp(Error->Back, 1);
}

void SaveJpeg(const RgbBitmap& Picture, const std::string& FileName, int Quality) {
    if (Quality < 1 || Quality > 100)
        throw std::runtime_error("JPEG quality " + std::to_string(Quality) + " is outside 1..100");
    jpeg_compress_struct Info{};
    JpegError Error{};
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = OnJpegError;
    if (setjmp(Error.Back)) {
        jpeg_destroy_compress(&Info);
        std::free(Buffer);
        throw std::runtime_error("Cannot encode " + FileName + " as JPEG: " + Error.Message);
    }
    jpeg_create_compress(&Info);
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = static_cast<JDIMENSION>(Picture.Width);
    Info.image_height = static_cast<JDIMENSION>(Picture.Height);
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality, TRUE);
    jpeg_start_compress(&Info, TRUE);
    const std::size_t Stride = static_cast<std::size_t>(Picture.Width) * 3;
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW Row = const_cast<JSAMPROW>(Picture.Pixels.data() + Info.next_scanline * Stride);
        jpeg_write_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    try {
        WriteFile(FileName, Buffer, Size);
    } catch (...) {
        std::free(Buffer);
        throw;
    }
    std::free(Buffer);
}

void PutLE(std::string& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}

// A bottom-up 24-bit BITMAPINFOHEADER file, rows padded to four bytes.
void SaveBmp(const RgbBitmap& Picture, const std::string& FileName) {
    const std::uint32_t RowSize = (static_cast<std::uint32_t>(Picture.Width) * 3 + 3) & ~3u;
    const std::uint64_t ImageSize = static_cast<std::uint64_t>(RowSize) * Picture.Height;
    if (ImageSize + 54 > 0xFFFFFFFFu) throw std::runtime_error("The picture is too large for " + FileName);
    std::string Out;
    Out.reserve(54 + ImageSize);
    Out += "BM";
    PutLE(Out, static_cast<std::uint32_t>(54 + ImageSize), 4);
    PutLE(Out, 0, 4);
    PutLE(Out, 54, 4);
    PutLE(Out, 40, 4);
    PutLE(Out, static_cast<std::uint32_t>(Picture.Width), 4);
    PutLE(Out, static_cast<std::uint32_t>(Picture.Height), 4);
    PutLE(Out, 1, 2);
    PutLE(Out, 24, 2);
    PutLE(Out, 0, 4);
    PutLE(Out, static_cast<std::uint32_t>(ImageSize), 4);
    PutLE(Out, 3780, 4);  // 96 pixels per inch
    PutLE(Out, 3780, 4);
    PutLE(Out, 0, 4);
    PutLE(Out, 0, 4);
    for (int Y = Picture.Height - 1; Y >= 0; --Y) {
        const std::uint8_t* Row = Picture.Pixels.data() + static_cast<std::size_t>(Y) * Picture.Width * 3;
        for (int X = 0; X < Picture.Width; ++X) {
            Out.push_back(static_cast<char>(Row[X * 3 + 2]));
            Out.push_back(static_cast<char>(Row[X * 3 + 1]));
            Out.push_back(static_cast<char>(Row[X * 3]));
        }
        Out.append(RowSize - static_cast<std::uint32_t>(Picture.Width) * 3, '\0');
    }
    WriteFile(FileName, reinterpret_cast<const unsigned char*>(Out.data()), Out.size());
}

bool HasBmpExtension(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    const auto Dot = FileName.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return false;
    std::string Ext = FileName.substr(Dot);
    for (auto& C : Ext) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Ext == ".BMP";
}

} // namespace

void SaveWordPageImage(const RgbBitmap& Picture, const std::string& FileName, int Quality) {
    CheckPicture(Picture, FileName);
    if (HasBmpExtension(FileName))
        SaveBmp(Picture, FileName);
    else
        SaveJpeg(Picture, FileName, Quality);
}

} // namespace vellora
