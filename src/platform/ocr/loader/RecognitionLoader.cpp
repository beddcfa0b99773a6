// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include "platform/ocr/TextRecognition.h"
#include "platform/ocr/TextRecognitionModule.h"
#include "platform/system/OwnModules.h"

// The programs' recogniser: it loads the module that holds the real one on first use.
namespace vellora {
namespace {

TextRecogniser LoadRecogniser() {
    // The threading library reads this once, when the module loads it.
    LimitRecognitionThreads();
    try {
        return *static_cast<const TextRecogniser*>(OwnModuleSymbol("libvellora-ocr.so", TextRecogniserSymbol));
    } catch (const ESystemError& Error) {
        throw ERecognitionError(std::string("Text cannot be recognised. ") + Error.what() + ".");
    }
}

} // namespace

void LimitRecognitionThreads() {
    // Changes nothing when it is set already, by the user or an earlier call.
    ::setenv("OMP_THREAD_LIMIT", "1", 0);
}

PageWords RecogniseText(const Picture& Picture, const std::string& Languages, int DotsPerInch) {
    static const TextRecogniser Recogniser = LoadRecogniser();
    return Recogniser(Picture, Languages, DotsPerInch);
}

} // namespace vellora
