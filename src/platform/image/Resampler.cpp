#include "platform/image/Resampler.h"

#include <stb_image_resize.h>

namespace vellora {

Picture ResizePicture(const Picture& Source, int Width, int Height) {
    if (Width < 1 || Height < 1 || Source.Width < 1 || Source.Height < 1)
        throw EPictureError("Cannot resize a picture to or from an empty size");
    if (Width == Source.Width && Height == Source.Height) return Source;
    Picture Result;
    Result.Width = Width;
    Result.Height = Height;
    Result.Rgb.resize(static_cast<std::size_t>(Width) * Height * 3);
    if (!stbir_resize_uint8(Source.Rgb.data(), Source.Width, Source.Height, 0, Result.Rgb.data(), Width, Height, 0, 3))
        throw EPictureError("Resizing a picture failed (out of memory?)");
    return Result;
}

} // namespace vellora
