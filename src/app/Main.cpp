#include "app/Application.h"

int main(int Argc, char** Argv) {
    return vellora::RunVellora(Argc, Argv);
}
