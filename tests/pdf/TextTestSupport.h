// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the font, text and link tests: a document written into memory, a
// font catalogue of chosen families backed by installed files, and a runner
// for the PDF readers.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PdfDocument.h"
#include "platform/fonts/FontCatalogue.h"

extern char** environ;

namespace vellora::testing {

// Collects the file's bytes in a string the test owns.
class StringSink final : public IPDFSink {
public:
    explicit StringSink(std::string& Out) : FOut(Out) {}
    void Write(const char* Data, std::size_t Length) override { FOut.append(Data, Length); }
    void Close() override {}

private:
    std::string& FOut;
};

inline TPDFDateTime FixedClock() {
    return TPDFDateTime{2026, 12, 16, 1, 2, 3, 456, 4};
}

// A document that writes into Bytes, with a fixed clock and no shell.
struct MemoryDocument {
    std::string Bytes;
    TPDFDocument Doc{FixedClock};
    MemoryDocument() {
        Doc.SetFileName("memory.pdf");
        Doc.SetShellOpener([](const std::string&) {});
        Doc.SetSinkFactory([this](const std::string&) { return std::make_unique<StringSink>(Bytes); });
        Doc.BeginDoc();
    }
    TPDFPage& Page() { return *Doc.CurrentPage(); }
    // The page's content without the opening "q" line.
    std::string Content() { return Page().Content().substr(3); }
};

// A catalogue of invented families, each face backed by an installed file;
// metrics and tables are read from those files.
class ChosenCatalogue final : public FontCatalogue {
public:
    // Adds a face to Family taken from an installed family's face of that style.
    void Add(const std::string& Family, const std::string& Installed, bool Bold, bool Italic) {
        auto face = SystemFontCatalogue().SelectFace(Installed, Bold, Italic);
        if (!face) return;
        face->FamilyName = Family;
        face->Italic = Italic;
        face->Weight = Bold ? 700 : 400;
        FFaces.push_back(*face);
    }
    std::vector<InstalledFace> EnumerateFamily(const std::string& Family) const override {
        std::vector<InstalledFace> out;
        for (const auto& f : FFaces)
            if (Upper(f.FamilyName) == Upper(Family)) out.push_back(f);
        return out;
    }
    FaceMetrics ReadMetrics(const InstalledFace& Face,
                            const std::array<std::uint32_t, 256>& CodePoints) const override {
        return SystemFontCatalogue().ReadMetrics(Face, CodePoints);
    }
    std::unique_ptr<FontTableSource> OpenTables(const InstalledFace& Face) const override {
        return SystemFontCatalogue().OpenTables(Face);
    }

private:
    static std::string Upper(std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    std::vector<InstalledFace> FFaces;
};

// Runs a program with an argument list (no shell); returns its exit status and
// what it wrote to standard output.
inline int RunProgram(const std::vector<std::string>& Args, std::string& Output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) Output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vellora::testing
