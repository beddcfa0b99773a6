#pragma once

#include "platform/image/Picture.h"

namespace vellora {

// The picture stretched or shrunk to exactly Width × Height pixels (both at least 1),
// filtered so that shrinking does not alias.
Picture ResizePicture(const Picture& Source, int Width, int Height);

} // namespace vellora
