// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the built vellora-convert as a user would: an argument list (no shell), its
// own environment entries, a working folder, and optionally a limit on file sizes
// (to make writing fail like a full disk), something to do while it runs, another
// program that runs it (GNU parallel) or a file for its standard input.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/OfficeTestSupport.h"

namespace vellora::test {

struct ConverterRun {
    std::vector<std::string> Args;    // after the program's name
    std::vector<std::string> Env;     // NAME=value entries replacing inherited ones
    std::string Folder = ".";         // the working folder; standard output and error go to files there
    rlim_t FileSizeLimit = 0;         // bytes; 0 for none
    std::function<void(pid_t)> While; // called once the program started
    std::string Program = ConverterProgram;
    std::string Input = {}; // a file for standard input; /dev/null when empty
};

struct ConverterResult {
    int Exit = -1;  // exit status, or -1 when ended by a signal
    int Signal = 0; // the signal that ended it
    std::string Out, Err;
};

inline ConverterResult RunConverter(const ConverterRun& Run) {
    std::vector<std::string> Args = Run.Args;
    Args.insert(Args.begin(), Run.Program);
    std::vector<std::string> Env = ChildEnvironment(Run.Env);
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Env);
    const std::string OutFile = Run.Folder + "/.stdout", ErrFile = Run.Folder + "/.stderr";
    const pid_t Child = ::fork();
    if (Child == 0) {
        if (::chdir(Run.Folder.c_str()) != 0) ::_exit(126);
        const int Out = ::open(OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int Null = ::open(Run.Input.empty() ? "/dev/null" : Run.Input.c_str(), O_RDONLY);
        ::dup2(Null, 0);
        ::dup2(Out, 1);
        ::dup2(Err, 2);
        if (Run.FileSizeLimit > 0) {
            // A write past the limit then fails with EFBIG instead of ending the program.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit Limit{Run.FileSizeLimit, Run.FileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
        }
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    ConverterResult Result;
    if (Child < 0) return Result;
    if (Run.While) Run.While(Child);
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
    Result.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Result.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    Result.Out = ReadAll(OutFile);
    Result.Err = ReadAll(ErrFile);
    std::remove(OutFile.c_str());
    std::remove(ErrFile.c_str());
    return Result;
}

} // namespace vellora::test
