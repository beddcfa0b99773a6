// SPDX-License-Identifier: GPL-3.0-or-later
// The window's test program: one QApplication on the offscreen platform for every
// test, the user's settings and viewer kept out of reach.
#include <QApplication>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

int main(int Argc, char** Argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The settings file lives under XDG_CONFIG_HOME: a folder of this run, never the
    // user's. A stand-in xdg-open first on PATH keeps viewers and browsers closed.
    const std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("vellora-test-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Root / "config");
    std::filesystem::create_directories(Root / "bin");
    {
        const auto Opener = Root / "bin" / "xdg-open";
        std::FILE* Out = std::fopen(Opener.c_str(), "w");
        if (Out) {
            std::fputs("#!/bin/sh\nexit 0\n", Out);
            std::fclose(Out);
        }
        std::filesystem::permissions(Opener, std::filesystem::perms::owner_all);
    }
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    // The working folder and the office's folders too: tests run side by side, and a
    // conversion of another program waiting on the shared working folder is no fault.
    std::filesystem::create_directories(Root / "tmp");
    ::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
    const char* Path = std::getenv("PATH");
    ::setenv("PATH", ((Root / "bin").string() + ":" + (Path ? Path : "/usr/bin:/bin")).c_str(), 1);

    QApplication Application(Argc, Argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&Argc, Argv);
    const int Result = RUN_ALL_TESTS();
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
    return Result;
}
