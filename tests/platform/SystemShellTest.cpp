// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace vellora;

namespace {

// Puts a stand-in xdg-open first on PATH for the test's lifetime.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side in separate folders. Tests
        // within one process share the name, which works because TearDown removes the folder
        // before the next SetUp.
        Dir_ = fs::temp_directory_path() / ("vellora-shell-" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
        // PATH is copied into a string before setenv, because the pointer from getenv may not
        // survive a change to the environment.
        OldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (Dir_.string() + ":" + OldPath_).c_str(), 1);
        Existing_ = (Dir_ / "file.txt").string();
        std::ofstream(Existing_) << "x";
    }
    void TearDown() override {
        ::setenv("PATH", OldPath_.c_str(), 1);
        fs::remove_all(Dir_);
    }
    // Replaces any earlier script, so a test can call this once per case. The temporary stream
    // closes at the end of its statement, so the script is complete on disk before it becomes
    // executable.
    void WriteOpener(const std::string& Body) {
        const auto Path = Dir_ / "xdg-open";
        std::ofstream(Path) << "#!/bin/sh\n" << Body << "\n";
        fs::permissions(Path, fs::perms::owner_all);
    }
    std::string ReadArgs() {
        std::ifstream In(Dir_ / "args");
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    fs::path Dir_;
    std::string OldPath_;
    std::string Existing_;
};

TEST_F(FakeOpener, MapsOpenerExitStatusToResultCodes) {
    struct Case {
        int ExitStatus;
        int Expected;
    };
    // Existing_ is present in each case, so the 2 expected for exit status 2 comes from the opener
    // and not from a missing file.
    for (const Case C : {Case{2, 2}, Case{3, 31}, Case{1, 0}, Case{4, 0}}) {
        WriteOpener("exit " + std::to_string(C.ExitStatus));
        EXPECT_EQ(ShellOpen(Existing_, "open"), C.Expected) << "exit " << C.ExitStatus;
    }
    WriteOpener("exit 0");
    EXPECT_GT(ShellOpen(Existing_, ""), 32);
}

TEST_F(FakeOpener, PassesTargetAsOneArgumentWithoutAShell) {
    // Writes the argument count and the first argument on separate lines. Going through $0 puts
    // the args file beside the script, where ReadArgs looks, whatever the working directory is.
    WriteOpener("printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"");
    // A shell would split this name at the space and the semicolon and expand $(id). A count of 1
    // and the unchanged name show that none of that happened.
    const std::string Tricky = (Dir_ / "a b; touch pwned $(id).txt").string();
    std::ofstream(Tricky) << "x";
    EXPECT_GT(ShellOpen(Tricky, "open"), 32);
    EXPECT_EQ(ReadArgs(), "1\n" + Tricky + "\n");
    EXPECT_FALSE(fs::exists(Dir_ / "pwned"));
}

TEST_F(FakeOpener, RelativeNamesAreReadNeitherAsOptionsNorAsAddresses) {
    WriteOpener("printf '%s\\n' \"$1\" > \"$(dirname \"$0\")/args\"");
    for (const std::string Name : {"-help.pdf", "notes:v2.pdf"}) {
        const auto Old = fs::current_path();
        // The names must be relative, so the test moves into Dir_. EXPECT rather than ASSERT lets
        // a failed call still reach the line that moves back, before TearDown deletes the folder.
        fs::current_path(Dir_);
        std::ofstream(Name) << "x";
        EXPECT_GT(ShellOpen(Name, "open"), 32);
        fs::current_path(Old);
        EXPECT_EQ(ReadArgs(), "./" + Name + "\n");
    }
}

TEST_F(FakeOpener, AddressesAreHandedOverWithoutFileChecks) {
    WriteOpener("printf '%s\\n' \"$1\" > \"$(dirname \"$0\")/args\"");
    EXPECT_GT(ShellOpen("https://example.org/help", "open"), 32);
    EXPECT_EQ(ReadArgs(), "https://example.org/help\n");
}

TEST_F(FakeOpener, DoesNotWaitForAViewerThatKeepsRunning) {
    WriteOpener("sleep 3");
    EXPECT_GT(ShellOpen(Existing_, "open"), 32);
}

TEST_F(FakeOpener, MissingFilesAndUnsupportedVerbsFailBeforeSpawning) {
    WriteOpener("touch \"$(dirname \"$0\")/spawned\"");
    EXPECT_EQ(ShellOpen((Dir_ / "missing.pdf").string(), "open"), 2);
    // A missing parent folder gives 3, while a missing file in an existing folder gives 2.
    EXPECT_EQ(ShellOpen((Dir_ / "no-such-folder/missing.pdf").string(), "open"), 3);
    EXPECT_EQ(ShellOpen("", "open"), 2);
    EXPECT_EQ(ShellOpen(Existing_, "print"), 31);
    EXPECT_FALSE(fs::exists(Dir_ / "spawned"));
}

TEST(ShellOpenWithoutOpener, ReportsNoAssociation) {
    const std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    // "/" exists, so neither not-found code can apply and the 31 comes from finding no xdg-open.
    // The result is stored first so that PATH is restored before the check.
    const int Code = ShellOpen("/", "open");
    ::setenv("PATH", OldPath.c_str(), 1);
    EXPECT_EQ(Code, 31);
}

TEST(ShellOpenError, TextsAndCaptionsPerCode) {
    struct Case {
        int Code;
        const char* Text;
        const char* Caption;
    };
    const Case Cases[] = {
        {0, "Error ！", "Open File T"},
        {2, "ERROR_FILE_NOT_FOUND！", "Open File T"},
        {3, "ERROR_PATH_NOT_FOUND！", "Open File T"},
        {11, "ERROR_BAD_FORMAT ，not Open！", "Open FileT"},
        {27, "error ！", "Open  T"},
        {31, "error ！", "Open T"},
        {5, "error ！", "Open T"},
    };
    // Texts and captions must match exactly, uneven spaces and full-width punctuation included, so
    // tidying a string in this table breaks its match with ShellOpenError.
    for (const auto& C : Cases) {
        const auto M = ShellOpenError(C.Code, "T");
        EXPECT_EQ(M.Text, C.Text) << C.Code;
        EXPECT_EQ(M.Caption, C.Caption) << C.Code;
    }
}

} // namespace
