// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/readers/PictureMessages.h"

#include "platform/image/Picture.h"

namespace vellora {

// Turns the readers' failures into EPictureError sentences that begin with the quoted path, and
// checks picture sizes against the shared limits before memory is committed to them.
std::string Quoted(const std::string& Path) {
    return "\"" + Path + "\"";
}

void FailCutShort(const std::string& Path) {
    throw EPictureError(Quoted(Path) + " ends early: the file is cut short, so its picture is incomplete.");
}

void FailDamaged(const std::string& Path, const std::string& Kind) {
    throw EPictureError(Quoted(Path) + " is damaged: its " + Kind + " data cannot be decoded.");
}

void FailTooLarge(const std::string& Path, std::uint64_t Width, std::uint64_t Height) {
    throw EPictureError(Quoted(Path) + " is too large to convert (" + std::to_string(Width) + " x " +
                        std::to_string(Height) + " pixels); save a smaller copy of the picture first.");
}

void FailTooLargeFile(const std::string& Path) {
    throw EPictureError(Quoted(Path) + " is too large to convert; save a smaller copy of the picture first.");
}

void FailUnsupported(const std::string& Path, const std::string& What) {
    throw EPictureError(Quoted(Path) + " " + What);
}

void CheckPictureSize(const std::string& Path, std::uint64_t Width, std::uint64_t Height) {
    // A missing size is reported as damage, not as a picture that is too large.
    if (Width == 0 || Height == 0) throw EPictureError(Quoted(Path) + " is damaged: its header gives no picture size.");
    // The sides are tested first, so the product is at most 2^40 and cannot overflow.
    if (Width > MaxSide || Height > MaxSide || Width * Height > MaxPixels) FailTooLarge(Path, Width, Height);
}

void CheckWholePicture(const std::string& Path, std::uint64_t Width, std::uint64_t Height, double BytesPerPixel) {
    CheckPictureSize(Path, Width, Height);
    // BytesPerPixel may be a fraction, so the sum is done in double. At 4 bytes, 8000 x 6000 needs
    // 192000000, above the limit of 167772160, and is refused.
    if (static_cast<double>(Width) * static_cast<double>(Height) * BytesPerPixel >
        static_cast<double>(MaxWholePictureBytes))
        FailTooLarge(Path, Width, Height);
}

} // namespace vellora
