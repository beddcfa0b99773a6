#include "cli/CommandLine.h"

#include <iostream>

int main(int argc, char** argv) {
    return vellora::cli::RunCommandLine(std::vector<std::string>(argv, argv + argc), vellora::cli::MakeFileCommands(),
                                        std::cout, std::cerr);
}
