// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "convert/Progress.h"

namespace vellora::cli {

// How the command line shows a conversion's progress on its error stream.
enum class ProgressStyle {
    None,    // not a terminal, no --progress: nothing, so logs hold only results and errors
    Lines,   // --progress off a terminal: a "FILE: 50%" line for each new percentage
    InPlace, // a terminal: one "FILE: 50%" line redrawn in place, cleared at the end
};

// InPlace on a terminal (whether or not lines were asked for), Lines when asked for,
// None otherwise.
ProgressStyle ChooseProgressStyle(bool IsTerminal, bool LinesAsked);

// The width of the terminal on Fd in columns, 0 when it is not a terminal or does not
// say.
int TerminalColumns(int Fd);

// Progress of the command line's conversions, one file at a time, in the command
// line's own words: the file as the user named it and the percentage done.
class TerminalProgress final : public IProgress {
public:
    // Columns: the terminal's width, to keep the redrawn line on one row (0: unknown,
    // the name is never shortened).
    TerminalProgress(std::ostream& Out, ProgressStyle Style, int Columns = 0)
        : Out_(Out), Style_(Style), Columns_(Columns) {}
    // The file the conversions that follow work on.
    void SetFile(std::string File) { File_ = std::move(File); }
    void ProgressStart(int Steps) override;
    bool ProgressStep(int Delta) override;
    void ProgressEnd() override;

private:
    std::ostream& Out_;
    ProgressStyle Style_;
    int Columns_;
    std::string File_;
    bool Active_ = false;
    int Maximum_ = 0;
    int Position_ = 0;
    int Shown_ = -1;
};

} // namespace vellora::cli
