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
    const JpegInfo& Info = Result.Info;
    if (Info.Width <= 0 || Info.Height <= 0)
        throw EJpegError(Quoted + " is damaged: its JPEG header gives no picture size.");
    if (Info.Components != 1 && Info.Components != 3 && Info.Components != 4)
        throw EJpegError(Quoted + " has " + std::to_string(Info.Components) +
                         " colour components; only gray, colour and CMYK JPEG pictures can be used.");
    return Info;
}

} // namespace vellora
