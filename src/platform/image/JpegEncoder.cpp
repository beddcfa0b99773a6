// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/JpegEncoder.h"
#include "platform/image/JpegErrorJump.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vellora {

namespace {

// Where the encoded bytes go: an open file, or a buffer libjpeg grows with malloc.
struct JpegDestination {
    std::FILE* File = nullptr;
    unsigned char** Buffer = nullptr;
    unsigned long* Size = nullptr;
};

// Keeps only plain C objects alive across libjpeg's jump; returns false on error.
bool Encode(jpeg_compress_struct& C, JpegErrorJump& Errors, const Picture& Source, int Quality,
            const JpegDestination& Out) {
    if (setjmp(Errors.Jump) != 0) return false;
    jpeg_create_compress(&C);
    if (Out.File)
        jpeg_stdio_dest(&C, Out.File);
    else
        jpeg_mem_dest(&C, Out.Buffer, Out.Size);
    C.image_width = static_cast<JDIMENSION>(Source.Width);
    C.image_height = static_cast<JDIMENSION>(Source.Height);
    // A gray picture stays gray: one component, which a PDF shows as DeviceGray.
    C.input_components = Source.Channels;
    C.in_color_space = Source.Channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, Quality, TRUE);
    jpeg_start_compress(&C, TRUE);
    while (C.next_scanline < C.image_height) {
        JSAMPROW Row = const_cast<JSAMPLE*>(Source.Rgb.data()) +
                       static_cast<std::size_t>(C.next_scanline) * Source.Width * Source.Channels;
        jpeg_write_scanlines(&C, &Row, 1);
    }
    jpeg_finish_compress(&C);
    return true;
}

void CheckSource(const Picture& Source, const std::string& Name) {
    if (Source.Width < 1 || Source.Height < 1 || (Source.Channels != 1 && Source.Channels != 3) ||
        Source.Rgb.size() != static_cast<std::size_t>(Source.Width) * Source.Height * Source.Channels)
        throw EPictureError("\"" + Name + "\": nothing to write (empty picture)");
}

void EncodeTo(const Picture& Source, int Quality, const JpegDestination& Out, const std::string& Name) {
    jpeg_compress_struct C;
    JpegErrorJump Errors;
    std::memset(&C, 0, sizeof C);
    std::memset(&Errors, 0, sizeof Errors);
    C.err = UseJpegErrorJump(Errors);
    const bool Ok = Encode(C, Errors, Source, Quality, Out);
    jpeg_destroy_compress(&C);
    if (!Ok) throw EPictureError("\"" + Name + "\" cannot be written: " + Errors.Message);
}

} // namespace

void EncodeJpeg(const Picture& Source, int Quality, std::FILE* Out, const std::string& Name) {
    CheckSource(Source, Name);
    EncodeTo(Source, Quality, {Out, nullptr, nullptr}, Name);
    if (std::fflush(Out) != 0 || std::ferror(Out))
        throw EPictureError("\"" + Name + "\" cannot be written: " + std::strerror(errno));
}

std::vector<std::uint8_t> EncodeJpeg(const Picture& Source, int Quality, const std::string& Name) {
    CheckSource(Source, Name);
    unsigned char* Bytes = nullptr;
    unsigned long Size = 0;
    // libjpeg allocates the buffer; it is freed on every way out, a failure included.
    const std::unique_ptr<unsigned char*, void (*)(unsigned char**)> Owner(&Bytes,
                                                                           [](unsigned char** B) { std::free(*B); });
    EncodeTo(Source, Quality, {nullptr, &Bytes, &Size}, Name);
    return std::vector<std::uint8_t>(Bytes, Bytes + Size);
}

} // namespace vellora
