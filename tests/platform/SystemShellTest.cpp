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
        dir_ = fs::temp_directory_path() / ("vellora-shell-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
        existing_ = (dir_ / "file.txt").string();
        std::ofstream(existing_) << "x";
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    void WriteOpener(const std::string& Body) {
        const auto path = dir_ / "xdg-open";
        std::ofstream(path) << "#!/bin/sh\n" << Body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string ReadArgs() {
        std::ifstream in(dir_ / "args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    std::string oldPath_;
    std::string existing_;
};

TEST_F(FakeOpener, MapsOpenerExitStatusToResultCodes) {
    struct Case {
        int exitStatus;
        int expected;
    };
    for (const Case c : {Case{2, 2}, Case{3, 31}, Case{1, 0}, Case{4, 0}}) {
        WriteOpener("exit " + std::to_string(c.exitStatus));
        EXPECT_EQ(ShellOpen(existing_, "open"), c.expected) << "exit " << c.exitStatus;
    }
    WriteOpener("exit 0");
    EXPECT_GT(ShellOpen(existing_, ""), 32);
}

TEST_F(FakeOpener, PassesTargetAsOneArgumentWithoutAShell) {
    WriteOpener("printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"");
    const std::string tricky = (dir_ / "a b; touch pwned $(id).txt").string();
    std::ofstream(tricky) << "x";
    EXPECT_GT(ShellOpen(tricky, "open"), 32);
    EXPECT_EQ(ReadArgs(), "1\n" + tricky + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(FakeOpener, RelativeNamesAreReadNeitherAsOptionsNorAsAddresses) {
    WriteOpener("printf '%s\\n' \"$1\" > \"$(dirname \"$0\")/args\"");
    for (const std::string name : {"-help.pdf", "notes:v2.pdf"}) {
        const auto old = fs::current_path();
        fs::current_path(dir_);
        std::ofstream(name) << "x";
        EXPECT_GT(ShellOpen(name, "open"), 32);
        fs::current_path(old);
        EXPECT_EQ(ReadArgs(), "./" + name + "\n");
    }
}

TEST_F(FakeOpener, AddressesAreHandedOverWithoutFileChecks) {
    WriteOpener("printf '%s\\n' \"$1\" > \"$(dirname \"$0\")/args\"");
    EXPECT_GT(ShellOpen("https://example.org/help", "open"), 32);
    EXPECT_EQ(ReadArgs(), "https://example.org/help\n");
}

TEST_F(FakeOpener, DoesNotWaitForAViewerThatKeepsRunning) {
    WriteOpener("sleep 3");
    EXPECT_GT(ShellOpen(existing_, "open"), 32);
}

TEST_F(FakeOpener, MissingFilesAndUnsupportedVerbsFailBeforeSpawning) {
    WriteOpener("touch \"$(dirname \"$0\")/spawned\"");
    EXPECT_EQ(ShellOpen((dir_ / "missing.pdf").string(), "open"), 2);
    EXPECT_EQ(ShellOpen((dir_ / "no-such-folder/missing.pdf").string(), "open"), 3);
    EXPECT_EQ(ShellOpen("", "open"), 2);
    EXPECT_EQ(ShellOpen(existing_, "print"), 31);
    EXPECT_FALSE(fs::exists(dir_ / "spawned"));
}

TEST(ShellOpenWithoutOpener, ReportsNoAssociation) {
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    const int code = ShellOpen("/", "open");
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(code, 31);
}

TEST(ShellOpenError, TextsAndCaptionsPerCode) {
    struct Case {
        int code;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {0, "Error ！", "Open File T"},
        {2, "ERROR_FILE_NOT_FOUND！", "Open File T"},
        {3, "ERROR_PATH_NOT_FOUND！", "Open File T"},
        {11, "ERROR_BAD_FORMAT ，not Open！", "Open FileT"},
        {27, "error ！", "Open  T"},
        {31, "error ！", "Open T"},
        {5, "error ！", "Open T"},
    };
    for (const auto& c : cases) {
        const auto m = ShellOpenError(c.code, "T");
        EXPECT_EQ(m.Text, c.text) << c.code;
        EXPECT_EQ(m.Caption, c.caption) << c.code;
    }
}

} // namespace
