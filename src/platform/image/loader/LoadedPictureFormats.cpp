// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/formats/PictureFormatsModule.h"
#include "platform/image/readers/PictureFile.h"
#include "platform/system/OwnModules.h"
#include "platform/system/PlatformError.h"

// The programs' readers of TIFF, GIF, WebP and HEIF: each loads the module that holds
// the real ones on first use and hands the file on.
namespace vellora {
namespace {

const PictureFormatReaders& Readers(const PictureFile& File) {
    try {
        static const PictureFormatReaders& Loaded = *static_cast<const PictureFormatReaders*>(
            OwnModuleSymbol("libvellora-pictures.so", PictureFormatReadersSymbol));
        return Loaded;
    } catch (const ESystemError& Error) {
        throw EPictureError("\"" + File.Path() + "\" cannot be read. " + Error.what() + ".");
    }
}

} // namespace

std::unique_ptr<PictureReader> OpenTiffReader(const PictureFile& File) {
    return Readers(File).Tiff(File);
}
std::unique_ptr<PictureReader> OpenGifReader(const PictureFile& File) {
    return Readers(File).Gif(File);
}
std::unique_ptr<PictureReader> OpenWebpReader(const PictureFile& File) {
    return Readers(File).Webp(File);
}
std::unique_ptr<PictureReader> OpenHeifReader(const PictureFile& File) {
    return Readers(File).Heif(File);
}

} // namespace vellora
