// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalProgress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vellora::cli {
namespace {

// What a display of Style writes for one conversion of File in Steps steps, stepped
// Steps + Extra times by one.
std::string Shown(ProgressStyle Style, const std::string& File, int Steps, int Extra = 0, int Columns = 0) {
    std::ostringstream Out;
    TerminalProgress Progress(Out, Style, Columns);
    Progress.SetFile(File);
    Progress.ProgressStart(Steps);
    for (int I = 0; I < Steps + Extra; ++I) EXPECT_FALSE(Progress.ProgressStep(1));
    Progress.ProgressEnd();
    return Out.str();
}

TEST(TerminalProgressTest, EachStyleShowsTheFileAndTheIntegerPercentage) {
    const struct {
        ProgressStyle Style;
        int Steps, Extra;
        const char* Expected;
    } Cases[] = {
        // A log: one line per new percentage; a step too many stays at 100.
        {ProgressStyle::Lines, 3, 1, "a.ppt: 33%\na.ppt: 66%\na.ppt: 100%\n"},
        // A terminal: one row, redrawn, and empty again at the end.
        {ProgressStyle::InPlace, 2, 0, "\r\033[Ka.ppt: 50%\r\033[Ka.ppt: 100%\r\033[K"},
        {ProgressStyle::None, 3, 0, ""},
        // A document without pages makes no step: nothing shown, nothing to clear.
        {ProgressStyle::InPlace, 0, 0, ""},
        {ProgressStyle::Lines, 0, 0, ""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Shown(C.Style, "a.ppt", C.Steps, C.Extra), C.Expected) << static_cast<int>(C.Style) << " " << C.Steps;
}

TEST(TerminalProgressTest, EachConversionNamesItsOwnFile) {
    std::ostringstream Out;
    TerminalProgress Progress(Out, ProgressStyle::Lines);
    for (const char* File : {"one.doc", "two.doc"}) {
        Progress.SetFile(File);
        Progress.ProgressStart(1);
        Progress.ProgressStep(1);
        Progress.ProgressEnd();
    }
    EXPECT_EQ(Out.str(), "one.doc: 100%\ntwo.doc: 100%\n");
}

// A row longer than the terminal wraps, and "\r" then redraws only its last part:
// a long name is shortened from its start so that the row fits.
TEST(TerminalProgressTest, ALongNameIsShortenedFromItsStartToFitTheTerminal) {
    const struct {
        const char* File;
        int Columns;
        const char* Row;
    } Cases[] = {
        {"/home/ann/reports/2026/summary.doc", 24, "…2026/summary.doc: 100%"},
        {"/home/ann/summary.doc", 0, "/home/ann/summary.doc: 100%"},  // width unknown
        {"/home/ann/summary.doc", 80, "/home/ann/summary.doc: 100%"}, // room enough
        // Characters outside ASCII count two columns (they may be wide) and are
        // never cut in half.
        {"/文件/报告书.doc", 18, "…报告书.doc: 100%"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Shown(ProgressStyle::InPlace, C.File, 1, 0, C.Columns), std::string("\r\033[K") + C.Row + "\r\033[K")
            << C.File;
}

TEST(TerminalProgressTest, ATerminalGetsTheRedrawnLineAndALogOnlyWhatWasAskedFor) {
    const struct {
        bool IsTerminal, LinesAsked;
        ProgressStyle Style;
    } Cases[] = {{true, false, ProgressStyle::InPlace},
                 {true, true, ProgressStyle::InPlace},
                 {false, true, ProgressStyle::Lines},
                 {false, false, ProgressStyle::None}};
    for (const auto& C : Cases)
        EXPECT_EQ(ChooseProgressStyle(C.IsTerminal, C.LinesAsked), C.Style) << C.IsTerminal << C.LinesAsked;
}

} // namespace
} // namespace vellora::cli
