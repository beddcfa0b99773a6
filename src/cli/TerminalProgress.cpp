// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace vellora::cli {
namespace {

// Moves to the start of the row and erases it.
constexpr char ClearRow[] = "\r\033[K";

// Columns File may take on a row of Columns beside ": 100%" and a spare column (a
// cursor on the last column wraps on some terminals).
constexpr int PercentColumns = 7;

bool IsContinuationByte(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// Columns Text takes, at most: a character outside ASCII may be a wide one (Chinese,
// Japanese, Korean), so it counts two.
int ColumnsOf(const std::string& Text) {
    int Columns = 0;
    for (const char C : Text) {
        if (IsContinuationByte(C)) continue;
        Columns += static_cast<unsigned char>(C) < 0x80 ? 1 : 2;
    }
    return Columns;
}

// File shortened from its start, behind "…", to at most Room columns: the end of a
// path names the file. Cut at character boundaries only.
std::string FitTo(const std::string& File, int Room) {
    if (Room <= 0 || ColumnsOf(File) <= Room) return File;
    std::size_t Start = File.size();
    int Used = 1; // the ellipsis
    while (Start > 0) {
        std::size_t Previous = Start - 1;
        while (Previous > 0 && IsContinuationByte(File[Previous])) --Previous;
        const int Width = ColumnsOf(File.substr(Previous, Start - Previous));
        if (Used + Width > Room) break;
        Used += Width;
        Start = Previous;
    }
    return "…" + File.substr(Start);
}

} // namespace

ProgressStyle ChooseProgressStyle(bool IsTerminal, bool LinesAsked) {
    if (IsTerminal) return ProgressStyle::InPlace;
    return LinesAsked ? ProgressStyle::Lines : ProgressStyle::None;
}

int TerminalColumns(int Fd) {
    winsize Size{};
    if (::isatty(Fd) != 1 || ::ioctl(Fd, TIOCGWINSZ, &Size) != 0) return 0;
    return Size.ws_col;
}

void TerminalProgress::ProgressStart(int Steps) {
    Active_ = true;
    Maximum_ = std::max(Steps, 0);
    Position_ = 0;
    Shown_ = -1;
}

bool TerminalProgress::ProgressStep(int Delta) {
    if (!Active_ || Style_ == ProgressStyle::None) return false;
    // The position never passes the maximum, as a progress bar keeps it.
    Position_ = std::clamp(Position_ + Delta, 0, Maximum_);
    const int Percent = Maximum_ > 0 ? Position_ * 100 / Maximum_ : 0;
    if (Percent == Shown_) return false;
    Shown_ = Percent;
    if (Style_ == ProgressStyle::InPlace) {
        const int Room = Columns_ > 0 ? std::max(Columns_ - PercentColumns, 1) : 0;
        Out_ << ClearRow << FitTo(File_, Room) << ": " << Percent << "%" << std::flush;
    } else {
        Out_ << File_ << ": " << Percent << "%\n" << std::flush;
    }
    return false;
}

void TerminalProgress::ProgressEnd() {
    // The row is left empty for what is printed next (the result, an error).
    if (Active_ && Style_ == ProgressStyle::InPlace && Shown_ >= 0) Out_ << ClearRow << std::flush;
    Active_ = false;
}

} // namespace vellora::cli
