// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vellora {

// libjpeg reports fatal errors through a callback that must not return: it jumps
// back to the function that called setjmp on Jump, which keeps only plain C objects
// alive across the jump and turns Message into an exception afterwards.
struct JpegErrorJump {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Makes Errors a standard error manager whose fatal errors format their message
// and jump; the result goes into the codec's err field.
jpeg_error_mgr* UseJpegErrorJump(JpegErrorJump& Errors);

} // namespace vellora
