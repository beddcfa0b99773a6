// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/JpegEncoder.h"
#include "platform/image/JpegErrorJump.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace vellora {

namespace {

// Keeps only plain C objects alive across libjpeg's jump; returns false on error.
bool Encode(jpeg_compress_struct& C, JpegErrorJump& Errors, const Picture& Source, int Quality, std::FILE* Out) {
    if (setjmp(Errors.Jump) != 0) return false;
    jpeg_create_compress(&C);
    jpeg_stdio_dest(&C, Out);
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

} // namespace

void EncodeJpeg(const Picture& Source, int Quality, std::FILE* Out, const std::string& Name) {
    if (Source.Width < 1 || Source.Height < 1 || (Source.Channels != 1 && Source.Channels != 3) ||
        Source.Rgb.size() != static_cast<std::size_t>(Source.Width) * Source.Height * Source.Channels)
        throw EPictureError("\"" + Name + "\": nothing to write (empty picture)");
    jpeg_compress_struct C;
    JpegErrorJump Errors;
    std::memset(&C, 0, sizeof C);
    std::memset(&Errors, 0, sizeof Errors);
    C.err = UseJpegErrorJump(Errors);
    const bool Ok = Encode(C, Errors, Source, Quality, Out);
    jpeg_destroy_compress(&C);
    if (!Ok) throw EPictureError("\"" + Name + "\" cannot be written: " + Errors.Message);
    if (std::fflush(Out) != 0 || std::ferror(Out))
        throw EPictureError("\"" + Name + "\" cannot be written: " + std::strerror(errno));
}

} // namespace vellora
