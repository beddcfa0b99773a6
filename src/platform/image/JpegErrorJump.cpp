// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image/JpegErrorJump.h"

namespace vellora {

namespace {

// Turns libjpeg's fatal errors into a longjmp with the message kept, so setjmp on Jump must come
// first.
extern "C" void OnJpegFatalError(j_common_ptr Info) {
    // Base is the first member, so err also points at the record.
    auto* Errors = reinterpret_cast<JpegErrorJump*>(Info->err);
    Errors->Base.format_message(Info, Errors->Message);
    std::longjmp(Errors->Jump, 1);
}

} // namespace

jpeg_error_mgr* UseJpegErrorJump(JpegErrorJump& Errors) {
    jpeg_error_mgr* Manager = jpeg_std_error(&Errors.Base);
    Errors.Base.error_exit = OnJpegFatalError;
    Errors.Message[0] = '\0';
    return Manager;
}

} // namespace vellora
