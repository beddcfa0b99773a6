// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/image/readers/PictureReader.h"

namespace vellora {

// The readers whose libraries are big to load (TIFF, GIF, WebP, HEIF: codecs for
// video among them) are a module of their own (platform/system/OwnModules.h), which
// the programs load on the first such picture, so that they start quickly for a
// JPEG, PNG or BMP. Tests and tools link the same readers directly.
struct PictureFormatReaders {
    using Opener = std::unique_ptr<PictureReader> (*)(const PictureFile& File);
    Opener Tiff;
    Opener Gif;
    Opener Webp;
    Opener Heif;
};

// The name under which the module exports its `const PictureFormatReaders`.
inline constexpr const char* PictureFormatReadersSymbol = "VelloraPictureFormatReaders";

} // namespace vellora
