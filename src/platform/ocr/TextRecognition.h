// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "platform/image/Picture.h"
#include "platform/office/PageWords.h"
#include "platform/system/PlatformError.h"

namespace vellora {

// Text cannot be recognised: a language's data is missing, or the recogniser failed.
// The message is one sentence for the user.
class ERecognitionError : public EPlatformError {
public:
    using EPlatformError::EPlatformError;
};

// Languages of recognition as the recogniser names them, joined by '+' ("eng+deu").
// Refused when empty, malformed or naming a language whose data is not installed;
// the message names the Debian package that brings it.
void CheckRecognitionLanguages(const std::string& Languages);

// The languages whose data is installed, by name, sorted ("deu", "eng").
std::vector<std::string> InstalledRecognitionLanguages();

// The language of the user's locale (LC_ALL, LC_MESSAGES, LANG) when its data is
// installed, else English.
std::string DefaultRecognitionLanguages();

// Gives the recogniser one thread per picture unless the user's environment says
// otherwise (OMP_THREAD_LIMIT): its threads gain little on one picture and, beside
// other work, spin for cores. Call first in main, before any thread starts: the
// setting lives in the environment, which must not change while another thread reads
// it. The programs' RecogniseText, which loads the recogniser, sets it too for
// programs that did not.
void LimitRecognitionThreads();

// The words recognised in Picture, in reading order, with their boxes in pixels of
// Picture (PageWidth and PageHeight are its pixel size); DotsPerInch is the
// resolution the picture stands for on paper, which guides the recogniser's size
// estimates. No words (an empty result) when the picture holds no legible text.
// The recogniser (Tesseract) is a module of its own, loaded on first use, so the
// picture path starts without it.
PageWords RecogniseText(const Picture& Picture, const std::string& Languages, int DotsPerInch);

} // namespace vellora
