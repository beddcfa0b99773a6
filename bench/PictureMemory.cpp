// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory and time of `vellora-convert picture` on large pictures of every kind
// that stress a reader: a 100-megapixel PNG of a few hundred kilobytes, a 48-megapixel
// baseline and progressive JPEG, a 100-megapixel TIFF, a 48-megapixel GIF, a WebP near
// the largest its whole-picture decoder is allowed and a 12-megapixel HEIF picture. Each conversion runs in a process
// of its own; its peak resident memory comes from wait4.
//
//   picture-memory VELLORA_CONVERT [--keep] [NAME...]   (only the pictures whose names start so)
#include "support/PictureFormatFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

extern char** environ;
namespace fs = std::filesystem;
using namespace vellora::fixtures;

namespace {

// Soft shapes with some texture, so compressed sizes look like photographs' more
// than like flat colour.
Rgb Scene(int X, int Y, int W, int H) {
    const int Texture = ((X * 7 + Y * 13) ^ (X / 3 * Y / 5)) & 15;
    return {static_cast<std::uint8_t>(X * 200 / W + Texture), static_cast<std::uint8_t>(Y * 200 / H + Texture),
            static_cast<std::uint8_t>(255 - X * 150 / W)};
}

struct Run {
    int Status = -1;
    double Seconds = 0;
    long PeakKb = 0;
};

Run Convert(const std::string& Program, const std::string& Source, const std::string& Target) {
    std::vector<std::string> Args = {Program, "picture", Source, "-o", Target, "--yes"};
    std::vector<char*> Argv;
    for (auto& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    Run Result;
    const auto Start = std::chrono::steady_clock::now();
    // Its summary line would break up the table.
    posix_spawn_file_actions_t Quiet;
    posix_spawn_file_actions_init(&Quiet);
    posix_spawn_file_actions_addopen(&Quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    const int Spawned = posix_spawn(&Pid, Program.c_str(), &Quiet, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Quiet);
    if (Spawned != 0) return Result;
    int Status = 0;
    rusage Usage{};
    ::wait4(Pid, &Status, 0, &Usage);
    Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    Result.PeakKb = Usage.ru_maxrss;
    return Result;
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc < 2) {
        std::cerr << "usage: picture-memory VELLORA_CONVERT [--keep] [NAME...]\n";
        return 2;
    }
    const std::string Program = fs::absolute(Argv[1]).string();
    const bool Keep = Argc > 2 && std::string(Argv[2]) == "--keep";
    const std::vector<std::string> Only(Argv + (Keep ? 3 : 2), Argv + Argc);
    const fs::path Dir = fs::temp_directory_path() / ("picture-memory-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
    };
    const Case Cases[] = {
        {"png-10000x10000.png",
         [](auto& P) {
             WriteBandedPng(P, 10000, 10000, {200, 30, 30}, {30, 30, 200});
         }},
        {"jpeg-8000x6000.jpg",
         [](auto& P) {
             WriteJpeg(P, 8000, 6000, Scene, {JpegKind::Colour, 0, 90});
         }},
        {"progressive-8000x6000.jpg",
         [](auto& P) {
             WriteJpeg(P, 8000, 6000, Scene, {JpegKind::Progressive, 0, 90});
         }},
        {"tiff-10000x10000.tif", [](auto& P) { WriteTiff(P, 10000, 10000, Scene); }},
        {"gif-8000x6000.gif",
         [](auto& P) {
             WriteGif(P, 8000, 6000, TopBottom({200, 30, 30}, {30, 30, 200}));
         }},
        {"webp-6000x6000.webp", [](auto& P) { WriteWebp(P, 6000, 6000, Scene); }},
        {"heic-4000x3000.heic", [](auto& P) { WriteHeif(P, 4000, 3000, Scene); }},
    };
    std::printf("%-28s %10s %8s %10s %s\n", "picture", "file KB", "seconds", "peak MB", "result");
    for (const auto& C : Cases) {
        if (!Only.empty() &&
            std::none_of(Only.begin(), Only.end(), [&](auto& N) { return std::string(C.Name).rfind(N, 0) == 0; }))
            continue;
        const std::string Source = (Dir / C.Name).string();
        // Made in a child process: a spawned conversion starts from this process's
        // memory, whose high-water mark the kernel would count as the conversion's.
        const pid_t Maker = ::fork();
        if (Maker == 0) {
            C.Make(Source);
            ::_exit(0);
        }
        int MakerStatus = 0;
        ::waitpid(Maker, &MakerStatus, 0);
        const Run R = Convert(Program, Source, (Dir / (std::string(C.Name) + ".pdf")).string());
        std::printf("%-28s %10ju %8.2f %10.1f %s\n", C.Name, static_cast<std::uintmax_t>(fs::file_size(Source) / 1024),
                    R.Seconds, R.PeakKb / 1024.0, R.Status == 0 ? "converted" : "FAILED");
        std::fflush(stdout);
        if (!Keep) fs::remove(Source);
    }
    if (!Keep) fs::remove_all(Dir);
    return 0;
}
