#include "platform/image/JpegErrorJump.h"

namespace vellora {

namespace {

extern "C" void OnJpegFatalError(j_common_ptr Info) {
    auto* errors = reinterpret_cast<JpegErrorJump*>(Info->err);
    errors->Base.format_message(Info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

} // namespace

jpeg_error_mgr* UseJpegErrorJump(JpegErrorJump& Errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&Errors.Base);
    Errors.Base.error_exit = OnJpegFatalError;
    Errors.Message[0] = '\0';
    return manager;
}

} // namespace vellora
