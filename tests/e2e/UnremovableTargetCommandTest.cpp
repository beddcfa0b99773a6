// SPDX-License-Identifier: GPL-3.0-or-later
// The command line with --yes before an existing PDF that cannot be removed: each
// kind's sentence with the system's reason on standard error, exit status 1, the
// old file untouched and nothing converted.
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/ImmutableFile.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

struct KindCase {
    const char* Command;
    const char* Source;
    const char* Says; // after the path, before the reason
    const char* Before;
    const char* After;
};

const KindCase Kinds[] = {
    {"word", "report.doc", " Document file already exists, cannot be removed", ": ", ""},
    {"ppt", "deck.ppt", " Document file already exists, cannot be removed", ": ", ""},
    {"picture", "photo.jpg", "Document file already exists, cannot be removed!", " (", ")"},
};

// The converter run in a mount namespace of its own where Folder is bound
// read-only over itself; exit status 125 when no such namespace can be made.
ConverterResult RunOnReadOnlyFolder(const ConverterRun& Run, const std::string& Folder) {
    std::vector<std::string> Args = Run.Args;
    Args.insert(Args.begin(), Run.Program);
    std::vector<std::string> Env = ChildEnvironment(Run.Env);
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Env);
    const std::string ErrFile = Run.Folder + "/.stderr";
    const char* Mounted = Folder.c_str();
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int Null = ::open("/dev/null", O_RDWR);
        ::dup2(Null, 0);
        ::dup2(Null, 1);
        ::dup2(Err, 2);
        if (::chdir(Run.Folder.c_str()) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(Mounted, Mounted, nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, Mounted, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(125);
        ::execve(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    ConverterResult Result;
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
    Result.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Result.Err = ReadAll(ErrFile);
    std::remove(ErrFile.c_str());
    return Result;
}

class UnremovableTargetCommand : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Dir_.File("tmp"));
        fs::create_directories(Dir_.File("kept"));
        fixtures::WriteJpeg(Dir_.File("photo.jpg"), 40, 30, fixtures::Solid({0, 0, 200}));
        WriteFile(Dir_.File("report.doc"), "a stand-in document");
        WriteFile(Dir_.File("deck.ppt"), "a stand-in presentation");
    }
    ConverterRun Run(const KindCase& K, const std::string& Target) const {
        ConverterRun R;
        R.Args = {K.Command, K.Source, "-o", Target, "--yes"};
        R.Env = {"TMPDIR=" + Dir_.File("tmp")};
        R.Folder = Dir_.Path().string();
        return R;
    }
    TempDir Dir_;
};

TEST_F(UnremovableTargetCommand, AnImmutablePdfIsReportedInEachKindsWords) {
    const std::string Target = Dir_.File("old.pdf");
    for (const KindCase& K : Kinds) {
        SCOPED_TRACE(K.Command);
        WriteFile(Target, "the old PDF");
        RemovalFlagMark Mark(Target, FS_IMMUTABLE_FL);
        if (!Mark.Held()) GTEST_SKIP() << Mark.Reason();
        const ConverterResult R = RunConverter(Run(K, Target));
        Mark.Release();
        EXPECT_EQ(R.Exit, 1);
        EXPECT_EQ(R.Err, Target + K.Says + K.Before + "Operation not permitted" + K.After + "\n");
        EXPECT_EQ(ReadFile(Target), "the old PDF");
    }
}

// A folder mounted read-only (root may write anywhere else): the program runs in a
// mount namespace of its own where the folder is bound read-only over itself.
TEST_F(UnremovableTargetCommand, APdfOnAReadOnlyMountIsReported) {
    const std::string Folder = Dir_.File("kept");
    const std::string Target = Folder + "/old.pdf";
    WriteFile(Target, "the old PDF");
    for (const KindCase& K : Kinds) {
        SCOPED_TRACE(K.Command);
        const ConverterResult Result = RunOnReadOnlyFolder(Run(K, Target), Folder);
        if (Result.Exit == 125)
            GTEST_SKIP() << "no mount namespace of its own can be made here (not root, or a chroot)";
        EXPECT_EQ(Result.Exit, 1);
        EXPECT_EQ(Result.Err, Target + K.Says + K.Before + "Read-only file system" + K.After + "\n");
        EXPECT_EQ(ReadFile(Target), "the old PDF");
    }
}

} // namespace
} // namespace vellora::test
