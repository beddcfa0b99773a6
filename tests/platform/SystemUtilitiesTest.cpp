// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/FileVersion.h"
#include "platform/system/Folders.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/Processes.h"
#include "platform/system/SourceDateEpoch.h"
#include "platform/system/WindowsVersion.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// posix_spawn and execve take the environment as an argument, and POSIX leaves it to the program
// to declare this variable. The process tests pass it on unchanged.
extern char** environ;
namespace fs = std::filesystem;
using namespace vellora;

namespace {

// Gives each test its own empty folder, named after the process id and the test, and removes it
// afterwards.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        Root_ = fs::temp_directory_path() / ("vellora-system-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(Root_);
        fs::create_directories(Root_);
    }
    void TearDown() override {
        // With an error code these calls report failure without throwing out of TearDown. The
        // owner's bits are added back first because entries of a folder can't be removed without
        // write and search permission on it.
        std::error_code Ec;
        fs::permissions(Root_, fs::perms::owner_all, fs::perm_options::add, Ec);
        fs::remove_all(Root_, Ec);
    }
    void Touch(const fs::path& P, const std::string& Text = "x") {
        fs::create_directories(P.parent_path());
        std::ofstream(P) << Text;
    }
    fs::path Root_;
};

// Runs Fn with Name set to Value, or unset when Value is null, then puts the earlier state back. A
// variable that was unset before is unset again rather than left empty.
std::string WithEnv(const char* Name, const char* Value, std::string (*Fn)()) {
    const char* Old = std::getenv(Name);
    // The text is copied because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards Old serves only to tell whether the variable was set.
    const std::string Saved = Old ? Old : "";
    if (Value)
        ::setenv(Name, Value, 1);
    else
        ::unsetenv(Name);
    const std::string Result = Fn();
    if (Old)
        ::setenv(Name, Saved.c_str(), 1);
    else
        ::unsetenv(Name);
    return Result;
}

TEST(Folders, TempDirectoryComesFromTmpdirWithTrailingSlash) {
    EXPECT_EQ(WithEnv("TMPDIR", "/var/tmp", GetTempDirectory), "/var/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", "/var/tmp/", GetTempDirectory), "/var/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", "", GetTempDirectory), "/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", nullptr, GetTempDirectory), "/tmp/");
    // A relative value is resolved against the current folder and its ".." is folded away, so
    // "scratch/../tmp" ends up as "tmp/" under that folder.
    EXPECT_EQ(WithEnv("TMPDIR", "scratch/../tmp", GetTempDirectory), fs::current_path().string() + "/tmp/");
}

TEST(Folders, AppDirectoryHoldsThisTestProgram) {
    const std::string Dir = GetAppDirectory();
    ASSERT_FALSE(Dir.empty());
    EXPECT_EQ(Dir.back(), '/');
    // equivalent compares the files themselves, not the spelling of their paths, and
    // /proc/self/exe leads to the running program. The test binary must therefore be called
    // test_platform.
    EXPECT_TRUE(fs::equivalent(Dir + "test_platform", "/proc/self/exe"));
}

TEST(Folders, SystemOrAppDirectoryIsTheUserConfigFolder) {
    EXPECT_EQ(WithEnv("XDG_CONFIG_HOME", "/cfg", GetSystemOrAppDirectory), "/cfg/vellora/");
    const std::string Home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    // The conditional avoids a double slash: a HOME of "/" gives "/.config/vellora/".
    EXPECT_EQ(WithEnv("XDG_CONFIG_HOME", nullptr, GetSystemOrAppDirectory),
              (Home.back() == '/' ? Home : Home + "/") + ".config/vellora/");
}

TEST_F(Scratch, FindFilesByExtMatchesFourCharactersWithoutCase) {
    // "c.jpeg" has the extension ".jpe" when cut to four characters, so it must not match ".jpg".
    // The dot file and the file in the dot folder must be left out even of the deep search.
    for (const char* Name : {"a.jpg", "b.JPG", "c.jpeg", "d.png", ".hidden.jpg", "sub/e.Jpg", ".dot/f.jpg"})
        Touch(Root_ / Name);
    std::vector<std::string> Flat, Deep;
    FindFilesByExt(Root_.string(), Flat, ".jpg", false);
    // The trailing slash and the upper-case extension must make no difference: paths still come
    // back with a single slash.
    FindFilesByExt(Root_.string() + "/", Deep, ".JPG", true);
    const std::string R = Root_.string() + "/";
    // Vectors compare element by element, so the order of the results is checked as well as their
    // content.
    EXPECT_EQ(Flat, (std::vector<std::string>{R + "a.jpg", R + "b.JPG"}));
    EXPECT_EQ(Deep, (std::vector<std::string>{R + "a.jpg", R + "b.JPG", R + "sub/e.Jpg"}));
}

TEST_F(Scratch, DeleteFolderTreeRemovesReadOnlyFilesAndNestedFolders) {
    Touch(Root_ / "tree/readonly.txt");
    Touch(Root_ / "tree/a/b/c.txt");
    fs::permissions(Root_ / "tree/readonly.txt", fs::perms::owner_read);
    // Without write permission on "a", an ordinary user can't remove "b" from it, so the deletion
    // has to restore that permission on its way down.
    fs::permissions(Root_ / "tree/a", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(DeleteFolderTree((Root_ / "tree").string() + "/"), 0);
    EXPECT_FALSE(fs::exists(Root_ / "tree"));
}

TEST_F(Scratch, DeleteFolderTreeOnMissingFolderReturnsZero) {
    EXPECT_EQ(DeleteFolderTree((Root_ / "missing").string()), 0);
    EXPECT_TRUE(fs::exists(Root_));
}

TEST_F(Scratch, DeleteFolderTreeRemovesLinksNeverWhatTheyPointTo) {
    Touch(Root_ / "outside/keep.txt");
    Touch(Root_ / "tree/file.txt");
    fs::create_directory_symlink(Root_ / "outside", Root_ / "tree/dirlink");
    fs::create_symlink(Root_ / "outside/keep.txt", Root_ / "tree/filelink");
    fs::create_directory_symlink(Root_ / "outside", Root_ / "toplink");

    EXPECT_EQ(DeleteFolderTree((Root_ / "tree").string()), 0);
    EXPECT_FALSE(fs::exists(Root_ / "tree"));
    // A trailing slash makes the system follow a link to its target, so the function must deal
    // with the slash before it looks at the path. Otherwise it would be working on "outside".
    EXPECT_EQ(DeleteFolderTree((Root_ / "toplink").string() + "/"), 0);
    // is_symlink examines the link itself, whereas exists would follow it and report on the
    // target.
    EXPECT_FALSE(fs::is_symlink(Root_ / "toplink"));
    EXPECT_TRUE(fs::exists(Root_ / "outside/keep.txt"));
}

TEST_F(Scratch, DeleteFolderTreeRefusesAPlainFile) {
    Touch(Root_ / "file");
    EXPECT_EQ(DeleteFolderTree((Root_ / "file").string()), -1);
    EXPECT_TRUE(fs::exists(Root_ / "file"));
}

TEST_F(Scratch, DeleteFolderTreeExceptSparesKeptFilesAndTheirFolders) {
    Touch(Root_ / "tree/sub/source.jpg", "keep me");
    Touch(Root_ / "tree/sub/work.jpg");
    Touch(Root_ / "tree/other/x.jpg");
    // The file to keep is named through a link outside the tree, so it has to be recognised as the
    // same file and not by comparing path text.
    fs::create_symlink(Root_ / "tree/sub/source.jpg", Root_ / "alias.jpg");
    // The result is 0 although "tree" and "tree/sub" remain, since sparing a kept file and the
    // folders above it counts as success.
    EXPECT_EQ(DeleteFolderTreeExcept((Root_ / "tree").string(), {(Root_ / "alias.jpg").string()}), 0);
    EXPECT_TRUE(fs::exists(Root_ / "tree/sub/source.jpg"));
    EXPECT_FALSE(fs::exists(Root_ / "tree/sub/work.jpg"));
    EXPECT_FALSE(fs::exists(Root_ / "tree/other"));
    EXPECT_EQ(DeleteFolderTreeExcept((Root_ / "tree").string(), {}), 0);
    EXPECT_FALSE(fs::exists(Root_ / "tree"));
}

TEST_F(Scratch, PrivateFolderIsCreatedOwnerOnly) {
    const auto Work = Root_ / "work";
    EnsurePrivateFolder(Work.string() + "/");
    // The mask limits the comparison to the read, write and execute bits, leaving out others such
    // as a set-group-id bit inherited from the parent folder.
    EXPECT_EQ(fs::status(Work).permissions() & fs::perms::all, fs::perms::owner_all);
    // Opens the existing folder to everyone, so the second call must tighten the permissions and
    // not merely accept what it finds.
    fs::permissions(Work, fs::perms::all);
    EnsurePrivateFolder(Work.string());
    EXPECT_EQ(fs::status(Work).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Scratch, PrivateFolderRefusesLinksFilesAndForeignFolders) {
    fs::create_directory(Root_ / "target");
    fs::create_directory_symlink(Root_ / "target", Root_ / "link");
    Touch(Root_ / "file");
    // "link" leads to a proper folder of the same user, so its refusal is due to its being a link.
    for (const char* Name : {"link", "file"}) {
        EXPECT_THROW(EnsurePrivateFolder((Root_ / Name).string()), std::runtime_error) << Name;
        EXPECT_THROW(CheckPrivateFolder((Root_ / Name).string()), std::runtime_error) << Name;
    }
    // A missing folder passes the check, and checking doesn't create it. Creating is left to
    // EnsurePrivateFolder.
    EXPECT_NO_THROW(CheckPrivateFolder((Root_ / "missing").string()));
    EXPECT_FALSE(fs::exists(Root_ / "missing"));

    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    fs::create_directory(Root_ / "foreign");
    ASSERT_EQ(::chown((Root_ / "foreign").c_str(), 65534, 65534), 0);
    // The exception is caught by hand because its message matters too: it must give ownership as
    // the cause, not some other failure.
    try {
        EnsurePrivateFolder((Root_ / "foreign").string());
        ADD_FAILURE() << "a foreign folder was accepted";
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("belongs to another user"), std::string::npos) << E.what();
    }
}

TEST(WindowsVersionName, FollowsTheNamingRule) {
    using P = VersionPlatform;
    struct Case {
        P Platform;
        unsigned Major, Minor;
        const char* Name;
    };
    const Case Cases[] = {
        {P::Win32s, 3, 1, "Windows 32"},         {P::Family9x, 4, 0, "Windows 95"},
        {P::Family9x, 4, 10, "Windows 98"},      {P::Family9x, 4, 1, "Windows 98"},
        {P::Family9x, 4, 90, "Windows Me"},      {P::Family9x, 4, 3, "Windows 9x"},
        {P::FamilyNT, 3, 51, "Windows NT 3.51"}, {P::FamilyNT, 3, 5, "Windows "},
        {P::FamilyNT, 4, 0, "Windows NT 4.0"},   {P::FamilyNT, 5, 0, "Windows 2000"},
        {P::FamilyNT, 5, 1, "Windows XP"},       {P::FamilyNT, 5, 2, "Windows 2003"},
        {P::FamilyNT, 6, 0, "Windows Vista"},    {P::FamilyNT, 6, 1, "Windows 7"},
        {P::FamilyNT, 6, 2, "Windows "},         {P::FamilyNT, 10, 0, "Windows "},
        {P::Other, 6, 1, "Windows ??"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(GetWindowsVersionName(C.Platform, C.Major, C.Minor), C.Name) << C.Major << "." << C.Minor;
    EXPECT_EQ(GetWindowsVersionName(), "Windows ??");
}

TEST(FileVersion, ShortTextAndCompiledInBlock) {
    EXPECT_EQ(ShortVersionText("12"), "1");
    EXPECT_EQ(ShortVersionText("3.5"), "3.5");
    EXPECT_EQ(ShortVersionText("2.0.110.310"), "2.0");
    EXPECT_EQ(ShortVersionText(""), "");
    EXPECT_EQ(ShortVersionText("7."), "7.");
    EXPECT_EQ(ProgramFileVersion(), "2.0.110.310");
    EXPECT_EQ(GetFileVersionText(GetAppDirectory() + "test_platform"), "2.0");
    // An existing program without this version block and a missing file both give an empty text,
    // not an error.
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "");
    EXPECT_EQ(GetFileVersionText("/no/such/file"), "");
}

TEST_F(Scratch, ProcessesAreFoundAndKilledByExecutableName) {
    // A copy of sleep under a name no other process has.
    const auto Exe = Root_ / "VelloraSleeper";
    fs::copy_file("/bin/sleep", Exe);
    fs::permissions(Exe, fs::perms::owner_all);
    char* Argv[] = {const_cast<char*>("VelloraSleeper"), const_cast<char*>("30"), nullptr};
    pid_t Pid = 0;
    ASSERT_EQ(::posix_spawn(&Pid, Exe.c_str(), nullptr, nullptr, Argv, environ), 0);

    // The child may still be the test program for an instant before its exec.
    for (int I = 0; I < 200 && !IsProcessRunning("vellorasleeper"); ++I) ::usleep(5000);
    EXPECT_TRUE(IsProcessRunning("vellorasleeper"));
    EXPECT_TRUE(IsProcessRunning(Exe.string()));
    // One letter short of the real name, to show that a mere prefix doesn't match.
    EXPECT_FALSE(IsProcessRunning("VelloraSleepe"));

    EXPECT_TRUE(KillProcessByName("VELLORASLEEPER"));
    int Status = 0;
    // A killed child stays in the process table until its parent collects it, so this must come
    // before the check that the name is gone. The status also tells a kill from sleep ending by
    // itself.
    ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
    EXPECT_TRUE(WIFSIGNALED(Status));
    EXPECT_FALSE(IsProcessRunning("VelloraSleeper"));
    EXPECT_FALSE(KillProcessByName("VelloraSleeper"));
}

// Another user's program of the same name is neither seen nor ended.
TEST_F(Scratch, OtherUsersProcessesAreLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can start a process as another user";
    const auto Exe = Root_ / "VelloraOther";
    fs::copy_file("/bin/sleep", Exe);
    // The child runs under another user id, so others need permission to run the copy and, below,
    // to pass through Root_ to reach it.
    fs::permissions(Exe, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec | fs::perms::group_read |
                             fs::perms::others_read);
    fs::permissions(Root_, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    // fork is used here instead of posix_spawn because the child has to change its user and group
    // before it runs the program.
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // The group goes first, because after setuid the child no longer has the right to change
        // it. _exit ends the child without running the test program's exit handlers or flushing
        // its copied buffers.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
        char* Argv[] = {const_cast<char*>("VelloraOther"), const_cast<char*>("30"), nullptr};
        ::execve(Exe.c_str(), Argv, environ);
        ::_exit(127);
    }
    ASSERT_GT(Pid, 0);
    // Its command name shows once it runs the program.
    std::string Comm;
    for (int I = 0; I < 200 && Comm != "VelloraOther\n"; ++I) {
        ::usleep(5000);
        std::ifstream In("/proc/" + std::to_string(Pid) + "/comm");
        std::getline(In, Comm);
        // getline drops the newline, so it is added back to match the text compared in the loop. A
        // failed read leaves just the newline, which doesn't match, and the loop goes on.
        Comm += "\n";
    }
    // Without this, the two negative checks below could pass merely because the child had not yet
    // taken on the name.
    ASSERT_EQ(Comm, "VelloraOther\n");
    EXPECT_FALSE(IsProcessRunning("VelloraOther"));
    EXPECT_FALSE(KillProcessByName("VelloraOther"));
    EXPECT_EQ(::kill(Pid, 0), 0) << "another user's process was ended";
    ::kill(Pid, SIGKILL);
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
}

TEST_F(Scratch, ProcessesAreAlsoFoundByTheirCommandName) {
    // A shell that renames itself, as Wine names a Windows program's process after its
    // .exe while the executable is Wine's loader; it then waits on a pipe we hold.
    int PipeFds[2];
    ASSERT_EQ(::pipe(PipeFds), 0);
    // The child reads from the pipe as its standard input and closes its own copy of the write
    // end. If it kept that copy, it would never see end of input once the parent closes its end.
    posix_spawn_file_actions_t Actions;
    ::posix_spawn_file_actions_init(&Actions);
    ::posix_spawn_file_actions_adddup2(&Actions, PipeFds[0], STDIN_FILENO);
    ::posix_spawn_file_actions_addclose(&Actions, PipeFds[1]);
    char* Argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("printf VELLORAAPP.EXE > /proc/$$/comm && read line"), nullptr};
    pid_t Pid = 0;
    ASSERT_EQ(::posix_spawn(&Pid, "/bin/sh", &Actions, nullptr, Argv, environ), 0);
    ::posix_spawn_file_actions_destroy(&Actions);
    ::close(PipeFds[0]);

    for (int I = 0; I < 200 && !IsProcessRunning("velloraapp.exe"); ++I) ::usleep(5000);
    EXPECT_TRUE(IsProcessRunning("velloraapp.exe"));
    // The write end is still open here, so the shell can't have ended at end of input, and the
    // signal found in its status comes from this call.
    EXPECT_TRUE(KillProcessByName("VelloraApp.exe"));
    ::close(PipeFds[1]);
    int Status = 0;
    ASSERT_EQ(::waitpid(Pid, &Status, 0), Pid);
    EXPECT_TRUE(WIFSIGNALED(Status));
    EXPECT_FALSE(IsProcessRunning("VelloraApp.exe"));
}

} // namespace

TEST(SourceDateEpochTest, OnlyAPlainNumberOfSecondsPinsTheTime) {
    struct Case {
        const char* Value; // nullptr: unset
        std::optional<std::int64_t> Pinned;
    };
    // The whole text must be digits: "12abc" and " 12" are refused, though strtoll would read 12
    // from both. The long row of nines exceeds the 64-bit range. "0" is a valid time and differs
    // from having none.
    const Case Cases[] = {
        {nullptr, std::nullopt},    {"", std::nullopt},
        {"1700000000", 1700000000}, {"0", 0},
        {"-5", std::nullopt},       {"12abc", std::nullopt},
        {" 12", std::nullopt},      {"99999999999999999999999", std::nullopt},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value ? C.Value : "(unset)");
        if (C.Value)
            ::setenv("SOURCE_DATE_EPOCH", C.Value, 1);
        else
            ::unsetenv("SOURCE_DATE_EPOCH");
        EXPECT_EQ(SourceDateEpoch(), C.Pinned);
    }
    ::unsetenv("SOURCE_DATE_EPOCH");
}
