// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/JpegInfo.h"
#include "platform/image/JpegErrorJump.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace vellora {

namespace {

// The error manager comes first, so libjpeg's err pointer is also this record's.
struct HeaderErrorManager {
    JpegErrorJump Errors;
    bool SawEndOfData;
};

extern "C" void OnJpegMessage(j_common_ptr Info, int Level) {
    // A warning about data ending early means the header was cut short.
    auto* Manager = reinterpret_cast<HeaderErrorManager*>(Info->err);
    if (Level < 0 && Manager->Errors.Base.msg_code == JWRN_JPEG_EOF) Manager->SawEndOfData = true;
}

struct HeaderResult {
    bool Ok;
    JpegInfo Info;
};

HeaderResult ReadHeader(const std::uint8_t* Data, std::size_t Size, HeaderErrorManager& Errors) {
    jpeg_decompress_struct Cinfo;
    std::memset(&Cinfo, 0, sizeof Cinfo);
    Cinfo.err = UseJpegErrorJump(Errors.Errors);
    Errors.Errors.Base.emit_message = OnJpegMessage;
    Errors.SawEndOfData = false;
    if (setjmp(Errors.Errors.Jump) != 0) {
        jpeg_destroy_decompress(&Cinfo);
        return {false, {}};
    }
    jpeg_create_decompress(&Cinfo);
    jpeg_mem_src(&Cinfo, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&Cinfo, TRUE);
    HeaderResult Result{true, {}};
    Result.Info.Width = static_cast<int>(Cinfo.image_width);
    Result.Info.Height = static_cast<int>(Cinfo.image_height);
    Result.Info.Components = Cinfo.num_components;
    Result.Info.Progressive = Cinfo.progressive_mode != 0;
    Result.Info.AdobeMarker = Cinfo.saw_Adobe_marker != 0;
    Result.Info.AdobeTransform = Cinfo.Adobe_transform;
    jpeg_destroy_decompress(&Cinfo);
    return Result;
}

// Whether the data runs on to an end-of-image marker. Segments are skipped by their
// lengths (so a thumbnail's own end marker inside an APP segment does not count) and
// entropy-coded data byte by byte: inside it 0xFF is always followed by 0x00 or a
// restart marker, so the first other marker found there is a real one.
bool ReachesEndOfImage(const std::uint8_t* Data, std::size_t Size) {
    std::size_t At = 2; // past the start-of-image marker
    while (At + 1 < Size) {
        if (Data[At] != 0xFF) {
            const void* Next = std::memchr(Data + At, 0xFF, Size - At);
            if (!Next) return false;
            At = static_cast<std::size_t>(static_cast<const std::uint8_t*>(Next) - Data);
            continue;
        }
        const std::uint8_t Marker = Data[At + 1];
        if (Marker == 0xD9) return true;
        if (Marker == 0xFF) { // fill byte
            ++At;
            continue;
        }
        // Stuffed zero, restart markers, TEM and a stray start of image stand alone.
        if (Marker == 0x00 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD8)) {
            At += 2;
            continue;
        }
        if (At + 4 > Size) return false;
        const std::size_t Length = static_cast<std::size_t>(Data[At + 2]) << 8 | Data[At + 3];
        if (Length < 2) return false;
        At += 2 + Length;
    }
    return false;
}

} // namespace

JpegInfo ReadJpegInfo(const std::uint8_t* Data, std::size_t Size, const std::string& SourceName) {
    const std::string Quoted = "\"" + SourceName + "\"";
    if (Size == 0) throw EJpegError(Quoted + " is empty; choose a JPEG picture.");
    if (Size < 2 || Data[0] != 0xFF || Data[1] != 0xD8) throw EJpegError(Quoted + " is not a JPEG picture.");
    // libjpeg's memory source takes an unsigned long length.
    if (Size > static_cast<std::size_t>(~0UL)) throw EJpegError(Quoted + " is too large.");

    HeaderErrorManager Errors;
    const HeaderResult Result = ReadHeader(Data, Size, Errors);
    if (!Result.Ok || Errors.SawEndOfData) {
        if (Errors.SawEndOfData) throw EJpegError(Quoted + " is damaged: its JPEG header is cut short.");
        throw EJpegError(Quoted + " is not a readable JPEG picture: " + Errors.Errors.Message + ".");
    }
    // A file cut short after an intact header would be embedded, and no reader could
    // show its page.
    if (!ReachesEndOfImage(Data, Size))
        throw EJpegError(Quoted + " is damaged: its JPEG data ends early, so the picture is incomplete.");
    const JpegInfo& Info = Result.Info;
    if (Info.Width <= 0 || Info.Height <= 0)
        throw EJpegError(Quoted + " is damaged: its JPEG header gives no picture size.");
    if (Info.Components != 1 && Info.Components != 3 && Info.Components != 4)
        throw EJpegError(Quoted + " has " + std::to_string(Info.Components) +
                         " colour components; only gray, colour and CMYK JPEG pictures can be used.");
    return Info;
}

} // namespace vellora
