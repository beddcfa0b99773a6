// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProcessProbes.h"

#include "platform/system/Files.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vellora {
namespace fs = std::filesystem;

namespace {

// A "Name:    123456 kB" line of /proc/Pid/status in bytes, or 0 when unknown.
std::size_t StatusBytes(pid_t Pid, const std::string& Name) {
    if (Pid <= 0) return 0;
    std::ifstream In("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(In, Line)) {
        if (!Line.starts_with(Name)) continue;
        // strtoull skips the blanks after the colon and stops at the blank before "kB", so the
        // unit needs no parsing.
        const char* Number = Line.c_str() + Name.size();
        char* End = nullptr;
        errno = 0;
        const unsigned long long Kilobytes = std::strtoull(Number, &End, 10);
        // The shift below must not overflow: 123456 kB becomes 126418944 bytes, while a count too
        // large for size_t reads as unknown.
        if (errno != 0 || End == Number || Kilobytes > (std::size_t(-1) >> 10)) return 0;
        return static_cast<std::size_t>(Kilobytes) << 10;
    }
    // A zombie ends up here: its status file has no Vm lines left.
    return 0;
}

} // namespace

std::size_t ResidentBytesOf(pid_t Pid) {
    return StatusBytes(Pid, "VmRSS:");
}

std::size_t PeakAddressSpaceOf(pid_t Pid) {
    return StatusBytes(Pid, "VmPeak:");
}

std::optional<std::uint64_t> BytesWrittenBy(pid_t Pid) {
    if (Pid <= 0) return std::nullopt;
    std::ifstream In("/proc/" + std::to_string(Pid) + "/io");
    std::string Line;
    while (std::getline(In, Line)) {
        if (!Line.starts_with("wchar:")) continue;
        const char* Number = Line.c_str() + 6;
        char* End = nullptr;
        errno = 0;
        const unsigned long long Bytes = std::strtoull(Number, &End, 10);
        // None, not 0, since 0 is a real count for a process that has written nothing yet.
        if (errno != 0 || End == Number) return std::nullopt;
        return Bytes;
    }
    return std::nullopt;
}

void WaitUntilEnded(pid_t Pid) {
    // The leader turns zombie before the office's other threads have finished dying.
    const std::string Proc = "/proc/" + std::to_string(Pid);
    for (int I = 0; I < 400; ++I) {
        const std::string Stat = ReadWholeFile(Proc + "/stat");
        // The command name stands in parentheses and may hold a ')' itself, so only the last one
        // surely precedes the state letter: "7 (a) b) Z 1" gives ") Z".
        const auto Close = Stat.rfind(')');
        if (Stat.empty()) break;
        std::error_code Ec;
        const bool Zombie = Close != std::string::npos && Stat.compare(Close, 3, ") Z") == 0;
        // task lists one entry per thread, and a zombie leader keeps its own, hence 1. A folder
        // that cannot be opened counts 0 and ends the wait too.
        if (Zombie && std::distance(fs::directory_iterator(Proc + "/task", Ec), fs::directory_iterator()) <= 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool CommandLineHolds(pid_t Pid, const std::string& Text) {
    // Arguments are separated by NUL bytes here, not blanks, so Text must lie within one argument
    // to match.
    return ReadWholeFile("/proc/" + std::to_string(Pid) + "/cmdline").find(Text) != std::string::npos;
}

} // namespace vellora
