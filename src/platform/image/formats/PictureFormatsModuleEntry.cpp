// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/formats/PictureFormatsModule.h"

// What the programs look up by name once they have loaded this module. The module is
// linked to bind its own functions to itself, so these are its readers, not the
// programs' stand-ins of the same names that load it.
extern "C" {
__attribute__((visibility("default"))) extern const vellora::PictureFormatReaders VelloraPictureFormatReaders;
const vellora::PictureFormatReaders VelloraPictureFormatReaders = {&vellora::OpenTiffReader, &vellora::OpenGifReader,
                                                                   &vellora::OpenWebpReader, &vellora::OpenHeifReader};
}
