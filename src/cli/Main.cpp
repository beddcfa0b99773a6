// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <iostream>

#include "platform/ocr/TextRecognition.h"
#include "platform/system/Interrupts.h"

int main(int argc, char** argv) {
    // First, before any thread starts: Ctrl-C and kill end a run without leaving
    // partial files, working files or an office behind.
    vellora::EndCleanlyOnSignals();
    vellora::LimitRecognitionThreads();
    return vellora::cli::RunCommandLine(std::vector<std::string>(argv, argv + argc), vellora::cli::MakeFileCommands(),
                                        std::cout, std::cerr);
}
