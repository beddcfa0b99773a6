#include "cli/TerminalProgress.h"

#include <algorithm>
#include <string>

namespace vellora::cli {
namespace {
constexpr int BarWidth = 30;
}

void TerminalProgress::ProgressStart(int Steps) {
    Active_ = true;
    Maximum_ = std::max(Steps, 0);
    Position_ = 0;
    Shown_ = -1;
}

bool TerminalProgress::ProgressStep(int Delta) {
    if (!Active_) return false;
    // The position never passes the maximum, as a progress bar keeps it.
    Position_ = std::clamp(Position_ + Delta, 0, Maximum_);
    const int Percent = Maximum_ > 0 ? Position_ * 100 / Maximum_ : 0;
    if (Percent == Shown_) return false;
    Shown_ = Percent;
    if (Bar_) {
        const int Filled = Percent * BarWidth / 100;
        Out_ << "\r[" << std::string(Filled, '#') << std::string(BarWidth - Filled, ' ') << "] 完成:" << Percent << "%"
             << std::flush;
    } else {
        Out_ << "完成:" << Percent << "%\n" << std::flush;
    }
    return false;
}

void TerminalProgress::ProgressEnd() {
    if (Active_ && Bar_ && Shown_ >= 0) Out_ << "\n" << std::flush;
    Active_ = false;
}

} // namespace vellora::cli
