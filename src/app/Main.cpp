// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "app/Application.h"
#include "app/WindowArguments.h"
#include "platform/ocr/TextRecognition.h"
#include "platform/system/Interrupts.h"

int main(int Argc, char** Argv) {
    if (const auto Code = vellora::AnswerInformationArguments(std::vector<std::string>(Argv, Argv + Argc), std::cout))
        return *Code;
    // First, before Qt or the office start threads: an interrupted run still removes
    // its half-written PDF and working files and ends its office.
    vellora::EndCleanlyOnSignals();
    vellora::LimitRecognitionThreads();
    return vellora::RunVellora(Argc, Argv);
}
