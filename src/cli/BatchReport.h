// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vellora::cli {

// A report that cannot be opened; the message names the file and the cause.
class EReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text as a JSON string, quotes included. Quote, backslash and the control
// characters (C0, DEL, C1) are escaped; well-formed UTF-8 is kept as it is. A byte
// that is not part of well-formed UTF-8 (file names are bytes, 0x80 to 0xFF)
// becomes the lone surrogate U+DC00 plus the byte, \udc80 to \udcff, as Python's
// surrogateescape reads names: os.fsencode(json.loads(Line)["source"]) gives the
// exact bytes back, and a reader that wants text sees one replacement character.
std::string JsonString(std::string_view Text);

// What became of one source of a batch. Status is one of "converted", "failed",
// "skipped" (up to date, or Word was running) and "declined" (its PDF exists and
// was not replaced).
struct ReportEntry {
    std::string Source;
    std::string Target;
    std::string Status;
    std::string Message; // empty when converted
    int Pages = 0;       // of the PDF made; 0 when none was
    double Seconds = 0;  // wall time spent on the source
};

// One entry as a line of JSON, newline included: source, target, status, message,
// pages, seconds (milliseconds as three decimals, whatever the locale).
std::string ReportLine(const ReportEntry& Entry);

// The report of a run, one line per source. An existing report is appended to, so a
// restarted run adds to what the first one wrote; a file that is not empty and does
// not begin as a report is refused rather than written into. Each line goes out in
// one write as soon as its source is done, so several runs on one machine can share
// a report and an interrupted run leaves whole lines.
class BatchReport {
public:
    // Opens or creates Path; EReportError when it cannot be written.
    explicit BatchReport(const std::string& Path);
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;

    // Adds Entry's line. Returns a sentence saying why the first time writing fails,
    // an empty string otherwise; once it has failed, lines are no longer written.
    std::string Add(const ReportEntry& Entry);
    bool Failed() const { return Failed_; }

private:
    std::string Path_;
    int Fd_ = -1;
    bool Failed_ = false;
};

} // namespace vellora::cli
