// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include "platform/ocr/TextRecognition.h"
#include "platform/ocr/TextRecognitionModule.h"
#include "platform/system/OwnModules.h"

// The programs' recogniser: it loads the module that holds the real one on first use.
namespace vellora {
namespace {

TextRecogniser LoadRecogniser() {
    // The recogniser's threads gain little on one picture and, beside other work
    // (a batch, the tests), spin for cores; one thread each unless the user says
    // otherwise. The threading library reads this once, when the module loads it.
    ::setenv("OMP_THREAD_LIMIT", "1", 0);
    try {
        return *static_cast<const TextRecogniser*>(OwnModuleSymbol("libvellora-ocr.so", TextRecogniserSymbol));
    } catch (const ESystemError& Error) {
        throw ERecognitionError(std::string("Text cannot be recognised. ") + Error.what() + ".");
    }
}

} // namespace

PageWords RecogniseText(const Picture& Picture, const std::string& Languages, int DotsPerInch) {
    static const TextRecogniser Recogniser = LoadRecogniser();
    return Recogniser(Picture, Languages, DotsPerInch);
}

} // namespace vellora
