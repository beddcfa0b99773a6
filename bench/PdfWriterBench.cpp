// SPDX-License-Identifier: GPL-3.0-or-later
// Pages per second and peak memory of our PDF writer next to libHaru writing the
// same pages: 10,000 pages that each place one shared JPEG, and 1,000 pages that
// each place their own ~100 KB JPEG. Every run is a process of its own, so its
// peak resident memory (from wait4) is its own. See bench/README.md.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pdf/PdfDocument.h"

// Generates noise JPEGs in a temporary folder, then measures two programs that each write the same
// PDF pages from them. The executable plays two parts: started with --run it only writes one
// document through RunVellora, otherwise it prepares the pictures and lets Run spawn itself or the
// libHaru program for each case. Runs follow one another, as Run waits for its child before
// returning the Measure that feeds the table and the ratios. The pictures must be on disk before
// the first run, because the children open them by name.
extern char** environ;

namespace {

using namespace vellora;

// One picture of noise, which JPEG cannot squeeze: ~100 KB at this size and quality.
std::string NoiseJpeg(unsigned Seed) {
    const int Width = 340, Height = 340;
    std::mt19937 Random(Seed);
    jpeg_compress_struct C;
    jpeg_error_mgr E;
    C.err = jpeg_std_error(&E);
    jpeg_create_compress(&C);
    unsigned char* Out = nullptr;
    unsigned long Size = 0;
    // With a null buffer and a zero size, libjpeg allocates the memory itself and enlarges it as
    // needed.
    jpeg_mem_dest(&C, &Out, &Size);
    C.image_width = Width;
    C.image_height = Height;
    C.input_components = 3;
    C.in_color_space = JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, 88, TRUE);
    jpeg_start_compress(&C, TRUE);
    std::vector<unsigned char> Row(Width * 3);
    while (C.next_scanline < C.image_height) {
        for (auto& B : Row) B = static_cast<unsigned char>(Random());
        JSAMPROW Line = Row.data();
        jpeg_write_scanlines(&C, &Line, 1);
    }
    // Out and Size are final only after this call, so the copy into Bytes has to follow it.
    jpeg_finish_compress(&C);
    std::string Bytes(reinterpret_cast<char*>(Out), Size);
    jpeg_destroy_compress(&C);
    // Destroying the compressor does not release the output buffer; that is left to the caller.
    std::free(Out);
    return Bytes;
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
    // The temporary stream closes at the end of this statement, so the data has left its buffer
    // before a child reads the file.
    std::ofstream(Path, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// The measured work of our writer, run in a child process.
int RunVellora(bool Shared, int Pages, const std::string& Folder, const std::string& Output) {
    TPDFDocument Doc;
    Doc.SetFileName(Output);
    Doc.BeginDoc();
    // The -1 is never drawn: in the distinct case the loop loads a picture before each DrawImage.
    int Image = Shared ? Doc.AddImageFromFile(Folder + "/shared.jpg") : -1;
    for (int I = 0; I < Pages; ++I) {
        // The first picture goes on the page that is current after BeginDoc, so N pages need N - 1
        // calls.
        if (I > 0) Doc.NewPage();
        if (!Shared) Image = Doc.AddImageFromFile(Folder + "/distinct-" + std::to_string(I) + ".jpg");
        Doc.CurrentPage()->DrawImage(Image, 0, 0, 595, 842);
    }
    Doc.EndDoc();
    return 0;
}

struct Measure {
    double Seconds = 0;
    double CpuSeconds = 0; // user + system time of the run
    long PeakKiB = 0;
    std::uintmax_t OutputBytes = 0;
};

Measure Run(const std::vector<std::string>& Args, const std::string& Output) {
    std::vector<char*> Argv;
    // The pointers borrow the strings in Args, which outlive the spawn call.
    for (const auto& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    const auto Start = std::chrono::steady_clock::now();
    pid_t Pid = 0;
    if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) {
        std::perror(Argv[0]);
        std::exit(1);
    }
    int Status = 0;
    rusage Usage{};
    // Reaps this one child and returns its own resource usage, not a total over all children so
    // far.
    wait4(Pid, &Status, 0, &Usage);
    Measure M;
    // Taken after the child has ended, so the time includes process start and exit as well as the
    // writing.
    M.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "%s failed\n", Argv[0]);
        std::exit(1);
    }
    // Linux reports ru_maxrss in KiB, so no conversion is needed here.
    M.PeakKiB = Usage.ru_maxrss;
    // Seconds and microseconds are summed apart: 1.7 s user and 0.6 s system give 1 + 1300000 /
    // 1e6 = 2.3.
    M.CpuSeconds = static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                   static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
    M.OutputBytes = std::filesystem::file_size(Output);
    return M;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--run") == 0)
        return RunVellora(std::strcmp(argv[2], "shared") == 0, std::atoi(argv[3]), argv[4], argv[5]);

    // pdf-writer-bench [--keep] [SHARED_PAGES [DISTINCT_PAGES]]
    const bool Keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
    // Dropping the flag shifts the arguments, so the page counts are at positions 1 and 2 with or
    // without it.
    if (Keep) {
        --argc;
        ++argv;
    }
    const int SharedPages = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int DistinctPages = argc > 2 ? std::atoi(argv[2]) : 1000;
    // Must be a writable array, since mkdtemp replaces the X characters in place with the name it
    // created.
    char Pattern[] = "/tmp/pdf-writer-bench-XXXXXX";
    if (!mkdtemp(Pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string Folder = Pattern;
    // Gives an absolute path to this program, as posix_spawn does not search PATH the way a shell
    // does.
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();

    std::uintmax_t JpegBytes = 0;
    WriteFile(Folder + "/shared.jpg", NoiseJpeg(0));
    for (int I = 0; I < DistinctPages; ++I) {
        const std::string Jpeg = NoiseJpeg(static_cast<unsigned>(I + 1));
        JpegBytes += Jpeg.size();
        WriteFile(Folder + "/distinct-" + std::to_string(I) + ".jpg", Jpeg);
    }
    std::printf("JPEG of the shared case: %ju bytes; distinct case: %d JPEGs, %ju bytes in all\n\n",
                std::filesystem::file_size(Folder + "/shared.jpg"), DistinctPages, JpegBytes);
    std::printf("%-9s %-8s %6s %9s %10s %9s %11s %11s\n", "case", "writer", "pages", "seconds", "pages/s", "cpu s",
                "peak MiB", "output MiB");

    struct Case {
        const char* Name;
        int Pages;
    };
    // Name is used as the child's case argument, in the output file names and as the table label,
    // so it must match the words the writers compare against.
    for (const Case& C : {Case{"shared", SharedPages}, Case{"distinct", DistinctPages}}) {
        const std::string Pages = std::to_string(C.Pages);
        // Fresh output files: rewriting a truncated file makes some file systems flush.
        const std::string Ours = Folder + "/ours-" + C.Name + ".pdf", Haru = Folder + "/haru-" + C.Name + ".pdf";
        const Measure A = Run({Self, "--run", C.Name, Pages, Folder, Ours}, Ours);
        const Measure B = Run({VELLORA_HARU_PAGES, C.Name, Pages, Folder, Haru}, Haru);
        for (const auto& [Writer, M] : {std::pair{"vellora", A}, std::pair{"libHaru", B}})
            std::printf("%-9s %-8s %6d %9.3f %10.0f %9.3f %11.1f %11.1f\n", C.Name, Writer, C.Pages, M.Seconds,
                        C.Pages / M.Seconds, M.CpuSeconds, M.PeakKiB / 1024.0, M.OutputBytes / 1048576.0);
        // Both writers produce the same number of pages, so the speed ratio reduces to time over
        // time: 2 s against 5 s prints 2.50x.
        std::printf("%-9s vellora / libHaru: %.2fx pages/s, %.2fx less CPU time\n\n", C.Name, B.Seconds / A.Seconds,
                    B.CpuSeconds / A.CpuSeconds);
    }
    if (Keep)
        std::printf("pictures and outputs kept in %s\n", Folder.c_str());
    else
        std::filesystem::remove_all(Folder);
    return 0;
}
