// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the PDF writer's tests: a private temporary folder, a fixed
// clock, JPEG fixtures made with libjpeg, and running the real PDF readers.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"

extern char** environ;

namespace vellora::test {

// A folder of its own under the temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        const char* Base = std::getenv("TMPDIR");
        std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/vellora-pdf-XXXXXX";
        if (!::mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = Pattern;
    }
    ~TempDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    std::string File(const std::string& Name) const { return (FPath / Name).string(); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// Wednesday 16 December 2026, 01:02:03.456, local time.
inline TPDFDateTime FixedTime() {
    TPDFDateTime T;
    T.Year = 2026;
    T.Month = 12;
    T.Day = 16;
    T.Hour = 1;
    T.Minute = 2;
    T.Second = 3;
    T.Millisecond = 456;
    T.DayOfWeek = 3;
    return T;
}

inline std::string ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

inline void WriteFile(const std::string& Name, const std::string& Bytes) {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

struct JpegShape {
    int Width = 16;
    int Height = 12;
    int Components = 3; // 1 gray, 3 RGB, 4 CMYK
    bool Progressive = false;
    bool AdobeMarker = true; // only for CMYK; libjpeg writes it by default
    int Quality = 75;
    int Fill = -1; // 0..255: every sample has this value
};

// A real JPEG made by libjpeg, with a smooth pattern so every size compresses
// differently.
inline std::string MakeJpeg(const JpegShape& Shape) {
    jpeg_compress_struct C;
    jpeg_error_mgr E;
    C.err = jpeg_std_error(&E);
    jpeg_create_compress(&C);
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&C, &Out, &Size);
    C.image_width = static_cast<JDIMENSION>(Shape.Width);
    C.image_height = static_cast<JDIMENSION>(Shape.Height);
    C.input_components = Shape.Components;
    C.in_color_space = Shape.Components == 1 ? JCS_GRAYSCALE : Shape.Components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, Shape.Quality, TRUE);
    if (Shape.Components == 4 && !Shape.AdobeMarker) C.write_Adobe_marker = FALSE;
    if (Shape.Progressive) jpeg_simple_progression(&C);
    jpeg_start_compress(&C, TRUE);
    std::vector<unsigned char> Row(static_cast<std::size_t>(Shape.Width * Shape.Components));
    for (int Y = 0; Y < Shape.Height; ++Y) {
        for (std::size_t X = 0; X < Row.size(); ++X)
            Row[X] = static_cast<unsigned char>(Shape.Fill >= 0 ? Shape.Fill
                                                                : (X * 7 + static_cast<std::size_t>(Y) * 13) & 255);
        JSAMPROW Line = Row.data();
        jpeg_write_scanlines(&C, &Line, 1);
    }
    jpeg_finish_compress(&C);
    std::string Bytes(reinterpret_cast<char*>(Out), Size);
    jpeg_destroy_compress(&C);
    std::free(Out);
    return Bytes;
}

// Text with every run of white space made one space and none at either end, as
// tests compare what a reader extracted.
inline std::string FlatText(const std::string& Text) {
    std::string Out;
    for (const char C : Text) {
        const bool Space = C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f';
        if (!Space)
            Out += C;
        else if (!Out.empty() && Out.back() != ' ')
            Out += ' ';
    }
    while (!Out.empty() && Out.back() == ' ') Out.pop_back();
    return Out;
}

// Runs a program with an argument list (no shell); its output goes to OutputFile
// (or nowhere). Returns the exit code, or -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& Args, const std::string& OutputFile = "/dev/null") {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    std::vector<char*> Argv;
    for (const auto& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) return -1;
    int Status = 0;
    if (::waitpid(Pid, &Status, 0) != Pid) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// qpdf's verdict on a written file; empty when it passes.
inline std::string QpdfProblems(const TempDir& Dir, const std::string& Pdf) {
    const std::string Report = Dir.File("qpdf-report.txt");
    const int Rc = RunProgram({"qpdf", "--check", Pdf}, Report);
    return Rc == 0 ? std::string() : "qpdf --check exit " + std::to_string(Rc) + ":\n" + ReadFile(Report);
}

// So that no test opens a viewer.
inline void Quiet(TPDFDocument& Doc) {
    Doc.SetShellOpener([](const std::string&) {});
}

} // namespace vellora::test
