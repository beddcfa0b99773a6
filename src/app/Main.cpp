#include "app/Application.h"
#include "platform/system/Interrupts.h"

int main(int Argc, char** Argv) {
    // First, before Qt or the office start threads: an interrupted run still removes
    // its half-written PDF and working files and ends its office.
    vellora::EndCleanlyOnSignals();
    return vellora::RunVellora(Argc, Argv);
}
