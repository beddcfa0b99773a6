#pragma once

#include <ostream>

#include "convert/Progress.h"

namespace vellora::cli {

// Progress on the terminal: a bar redrawn in place when Out is a terminal, plain
// lines (one per new percentage) otherwise, so logs stay readable.
class TerminalProgress final : public IProgress {
public:
    TerminalProgress(std::ostream& Out, bool IsTerminal) : Out_(Out), Bar_(IsTerminal) {}
    void ProgressStart(int Steps) override;
    bool ProgressStep(int Delta) override;
    void ProgressEnd() override;

private:
    std::ostream& Out_;
    bool Bar_;
    bool Active_ = false;
    int Maximum_ = 0;
    int Position_ = 0;
    int Shown_ = -1;
};

} // namespace vellora::cli
