// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BatchReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cli/TerminalText.h"

namespace vellora::cli {

namespace {

// What every report begins with; a file that begins otherwise is someone else's.
constexpr std::string_view ReportStart = "{\"source\":";

void AppendUnicodeEscape(std::string& Out, unsigned Code) {
    static const char Hex[] = "0123456789abcdef";
    Out += "\\u";
    for (int Shift = 12; Shift >= 0; Shift -= 4) Out += Hex[(Code >> Shift) & 0xF];
}

std::string Reason() {
    return std::strerror(errno);
}

// The bytes at the start and at the end of the file the report appends to (open as
// Fd), for the checks of an existing report; Start is empty when it has none or is
// no regular file. The report itself is open for writing only, so Path is opened
// again to read them; false when it cannot be.
struct Ends {
    std::string Start;
    char Last = '\n';
};

bool ReadEnds(const std::string& Path, int Fd, Ends& Result) {
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0) return false;
    if (!S_ISREG(Info.st_mode) || Info.st_size == 0) return true;
    const int Reader = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (Reader < 0) return false;
    char Buffer[ReportStart.size()];
    const ssize_t Got = ::pread(Reader, Buffer, sizeof Buffer, 0);
    const bool Read = Got > 0 && ::pread(Reader, &Result.Last, 1, Info.st_size - 1) == 1;
    if (Read) Result.Start.assign(Buffer, static_cast<std::size_t>(Got));
    ::close(Reader);
    return Read;
}

bool WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Put = ::write(Fd, Bytes.data(), Bytes.size());
        if (Put < 0 && errno == EINTR) continue;
        if (Put == 0) errno = EIO;
        if (Put <= 0) return false;
        Bytes.remove_prefix(static_cast<std::size_t>(Put));
    }
    return true;
}

} // namespace

std::string JsonString(std::string_view Text) {
    std::string Out = "\"";
    Out.reserve(Text.size() + 2);
    for (std::size_t I = 0; I < Text.size();) {
        const auto Byte = static_cast<unsigned char>(Text[I]);
        const std::size_t Length = Utf8CharacterLength(Text, I);
        if (Length == 0) {
            AppendUnicodeEscape(Out, 0xDC00 + Byte);
            ++I;
            continue;
        }
        if (Length == 1) {
            switch (Byte) {
            case '"': Out += "\\\""; break;
            case '\\': Out += "\\\\"; break;
            case '\n': Out += "\\n"; break;
            case '\r': Out += "\\r"; break;
            case '\t': Out += "\\t"; break;
            case '\b': Out += "\\b"; break;
            case '\f': Out += "\\f"; break;
            default:
                if (Byte < 0x20 || Byte == 0x7F)
                    AppendUnicodeEscape(Out, Byte);
                else
                    Out += static_cast<char>(Byte);
            }
        } else if (Length == 2 && Byte == 0xC2 && static_cast<unsigned char>(Text[I + 1]) <= 0x9F) {
            // U+0080..U+009F, the C1 controls: C2 80..C2 9F.
            AppendUnicodeEscape(Out, static_cast<unsigned char>(Text[I + 1]));
        } else {
            Out.append(Text.substr(I, Length));
        }
        I += Length;
    }
    Out += '"';
    return Out;
}

std::string ReportLine(const ReportEntry& Entry) {
    // Whole milliseconds, written without the locale's decimal sign.
    const long long Millis = std::llround(std::max(0.0, Entry.Seconds) * 1000.0);
    char Digits[32];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Millis / 1000).ptr;
    std::string Seconds(Digits, End);
    const std::string Fraction = std::to_string(1000 + Millis % 1000);
    Seconds += "." + Fraction.substr(1);
    return "{\"source\":" + JsonString(Entry.Source) + ",\"target\":" + JsonString(Entry.Target) +
           ",\"status\":" + JsonString(Entry.Status) + ",\"message\":" + JsonString(Entry.Message) +
           ",\"pages\":" + std::to_string(Entry.Pages) + ",\"seconds\":" + Seconds + "}\n";
}

BatchReport::BatchReport(const std::string& Path) : Path_(Path) {
    Fd_ = ::open(Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (Fd_ < 0) throw EReportError("The report " + Path + " cannot be written: " + Reason());
    Ends Existing;
    if (!ReadEnds(Path, Fd_, Existing)) {
        const std::string Why = Reason();
        ::close(Fd_);
        throw EReportError("The report " + Path + " cannot be read to add to it: " + Why);
    }
    if (!Existing.Start.empty() && Existing.Start != ReportStart) {
        ::close(Fd_);
        throw EReportError("The report " + Path +
                           " already holds something that is not a report; choose another file or remove it");
    }
    // A line cut short by a crash stays on its own: the next one starts afresh.
    if (Existing.Last != '\n' && !WriteAll(Fd_, "\n")) {
        const std::string Why = Reason();
        ::close(Fd_);
        throw EReportError("The report " + Path + " cannot be written: " + Why);
    }
}

BatchReport::~BatchReport() {
    if (Fd_ >= 0) ::close(Fd_);
}

std::string BatchReport::Add(const ReportEntry& Entry) {
    if (Failed_) return {};
    if (WriteAll(Fd_, ReportLine(Entry))) return {};
    Failed_ = true;
    return "The report " + Path_ + " could not be written further: " + Reason();
}

} // namespace vellora::cli
