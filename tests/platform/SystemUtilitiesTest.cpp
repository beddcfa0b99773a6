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

extern char** environ;
namespace fs = std::filesystem;
using namespace vellora;

namespace {

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("vellora-system-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    void Touch(const fs::path& P, const std::string& Text = "x") {
        fs::create_directories(P.parent_path());
        std::ofstream(P) << Text;
    }
    fs::path root_;
};

std::string WithEnv(const char* Name, const char* Value, std::string (*Fn)()) {
    const char* old = std::getenv(Name);
    const std::string saved = old ? old : "";
    if (Value) ::setenv(Name, Value, 1); else ::unsetenv(Name);
    const std::string result = Fn();
    if (old) ::setenv(Name, saved.c_str(), 1); else ::unsetenv(Name);
    return result;
}

TEST(Folders, TempDirectoryComesFromTmpdirWithTrailingSlash) {
    EXPECT_EQ(WithEnv("TMPDIR", "/var/tmp", GetTempDirectory), "/var/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", "/var/tmp/", GetTempDirectory), "/var/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", "", GetTempDirectory), "/tmp/");
    EXPECT_EQ(WithEnv("TMPDIR", nullptr, GetTempDirectory), "/tmp/");
}

TEST(Folders, AppDirectoryHoldsThisTestProgram) {
    const std::string dir = GetAppDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::equivalent(dir + "test_platform", "/proc/self/exe"));
}

TEST(Folders, SystemOrAppDirectoryIsTheUserConfigFolder) {
    EXPECT_EQ(WithEnv("XDG_CONFIG_HOME", "/cfg", GetSystemOrAppDirectory), "/cfg/vellora/");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    EXPECT_EQ(WithEnv("XDG_CONFIG_HOME", nullptr, GetSystemOrAppDirectory),
              (home.back() == '/' ? home : home + "/") + ".config/vellora/");
}

TEST_F(Scratch, FindFilesByExtMatchesFourCharactersWithoutCase) {
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.png", ".hidden.jpg", "sub/e.Jpg", ".dot/f.jpg"})
        Touch(root_ / name);
    std::vector<std::string> flat, deep;
    FindFilesByExt(root_.string(), flat, ".jpg", false);
    FindFilesByExt(root_.string() + "/", deep, ".JPG", true);
    const std::string r = root_.string() + "/";
    EXPECT_EQ(flat, (std::vector<std::string>{r + "a.jpg", r + "b.JPG"}));
    EXPECT_EQ(deep, (std::vector<std::string>{r + "a.jpg", r + "b.JPG", r + "sub/e.Jpg"}));
}

TEST_F(Scratch, DeleteFolderTreeRemovesReadOnlyFilesAndNestedFolders) {
    Touch(root_ / "tree/readonly.txt");
    Touch(root_ / "tree/a/b/c.txt");
    fs::permissions(root_ / "tree/readonly.txt", fs::perms::owner_read);
    fs::permissions(root_ / "tree/a", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(DeleteFolderTree((root_ / "tree").string() + "/"), 0);
    EXPECT_FALSE(fs::exists(root_ / "tree"));
}

TEST_F(Scratch, DeleteFolderTreeOnMissingFolderReturnsZero) {
    EXPECT_EQ(DeleteFolderTree((root_ / "missing").string()), 0);
    EXPECT_TRUE(fs::exists(root_));
}

TEST_F(Scratch, DeleteFolderTreeRemovesLinksNeverWhatTheyPointTo) {
    Touch(root_ / "outside/keep.txt");
    Touch(root_ / "tree/file.txt");
    fs::create_directory_symlink(root_ / "outside", root_ / "tree/dirlink");
    fs::create_symlink(root_ / "outside/keep.txt", root_ / "tree/filelink");
    fs::create_directory_symlink(root_ / "outside", root_ / "toplink");

    EXPECT_EQ(DeleteFolderTree((root_ / "tree").string()), 0);
    EXPECT_FALSE(fs::exists(root_ / "tree"));
    EXPECT_EQ(DeleteFolderTree((root_ / "toplink").string() + "/"), 0);
    EXPECT_FALSE(fs::is_symlink(root_ / "toplink"));
    EXPECT_TRUE(fs::exists(root_ / "outside/keep.txt"));
}

TEST_F(Scratch, DeleteFolderTreeRefusesAPlainFile) {
    Touch(root_ / "file");
    EXPECT_EQ(DeleteFolderTree((root_ / "file").string()), -1);
    EXPECT_TRUE(fs::exists(root_ / "file"));
}

TEST_F(Scratch, DeleteFolderTreeExceptSparesKeptFilesAndTheirFolders) {
    Touch(root_ / "tree/sub/source.jpg", "keep me");
    Touch(root_ / "tree/sub/work.jpg");
    Touch(root_ / "tree/other/x.jpg");
    fs::create_symlink(root_ / "tree/sub/source.jpg", root_ / "alias.jpg");
    EXPECT_EQ(DeleteFolderTreeExcept((root_ / "tree").string(), {(root_ / "alias.jpg").string()}), 0);
    EXPECT_TRUE(fs::exists(root_ / "tree/sub/source.jpg"));
    EXPECT_FALSE(fs::exists(root_ / "tree/sub/work.jpg"));
    EXPECT_FALSE(fs::exists(root_ / "tree/other"));
    EXPECT_EQ(DeleteFolderTreeExcept((root_ / "tree").string(), {}), 0);
    EXPECT_FALSE(fs::exists(root_ / "tree"));
}

TEST_F(Scratch, PrivateFolderIsCreatedOwnerOnly) {
    const auto work = root_ / "work";
    EnsurePrivateFolder(work.string() + "/");
    EXPECT_EQ(fs::status(work).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::permissions(work, fs::perms::all);
    EnsurePrivateFolder(work.string());
    EXPECT_EQ(fs::status(work).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Scratch, PrivateFolderRefusesLinksFilesAndForeignFolders) {
    fs::create_directory(root_ / "target");
    fs::create_directory_symlink(root_ / "target", root_ / "link");
    Touch(root_ / "file");
    for (const char* name : {"link", "file"}) {
        EXPECT_THROW(EnsurePrivateFolder((root_ / name).string()), std::runtime_error) << name;
        EXPECT_THROW(CheckPrivateFolder((root_ / name).string()), std::runtime_error) << name;
    }
    EXPECT_NO_THROW(CheckPrivateFolder((root_ / "missing").string()));
    EXPECT_FALSE(fs::exists(root_ / "missing"));

    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    fs::create_directory(root_ / "foreign");
    ASSERT_EQ(::chown((root_ / "foreign").c_str(), 65534, 65534), 0);
    try {
        EnsurePrivateFolder((root_ / "foreign").string());
        ADD_FAILURE() << "a foreign folder was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("belongs to another user"), std::string::npos) << e.what();
    }
}

TEST(WindowsVersionName, FollowsTheNamingRule) {
    using P = VersionPlatform;
    struct Case {
        P platform;
        unsigned major, minor;
        const char* name;
    };
    const Case cases[] = {
        {P::Win32s, 3, 1, "Windows 32"},   {P::Family9x, 4, 0, "Windows 95"},
        {P::Family9x, 4, 10, "Windows 98"}, {P::Family9x, 4, 1, "Windows 98"},
        {P::Family9x, 4, 90, "Windows Me"}, {P::Family9x, 4, 3, "Windows 9x"},
        {P::FamilyNT, 3, 51, "Windows NT 3.51"}, {P::FamilyNT, 3, 5, "Windows "},
        {P::FamilyNT, 4, 0, "Windows NT 4.0"}, {P::FamilyNT, 5, 0, "Windows 2000"},
        {P::FamilyNT, 5, 1, "Windows XP"},  {P::FamilyNT, 5, 2, "Windows 2003"},
        {P::FamilyNT, 6, 0, "Windows Vista"}, {P::FamilyNT, 6, 1, "Windows 7"},
        {P::FamilyNT, 6, 2, "Windows "},    {P::FamilyNT, 10, 0, "Windows "},
        {P::Other, 6, 1, "Windows ??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWindowsVersionName(c.platform, c.major, c.minor), c.name) << c.major << "." << c.minor;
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
    EXPECT_EQ(GetFileVersionText("/bin/sh"), "");
    EXPECT_EQ(GetFileVersionText("/no/such/file"), "");
}

TEST_F(Scratch, ProcessesAreFoundAndKilledByExecutableName) {
    // A copy of sleep under a name no other process has.
    const auto exe = root_ / "VelloraSleeper";
    fs::copy_file("/bin/sleep", exe);
    fs::permissions(exe, fs::perms::owner_all);
    char* argv[] = {const_cast<char*>("VelloraSleeper"), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);

    // The child may still be the test program for an instant before its exec.
    for (int i = 0; i < 200 && !IsProcessRunning("vellorasleeper"); ++i) ::usleep(5000);
    EXPECT_TRUE(IsProcessRunning("vellorasleeper"));
    EXPECT_TRUE(IsProcessRunning(exe.string()));
    EXPECT_FALSE(IsProcessRunning("VelloraSleepe"));

    EXPECT_TRUE(KillProcessByName("VELLORASLEEPER"));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(IsProcessRunning("VelloraSleeper"));
    EXPECT_FALSE(KillProcessByName("VelloraSleeper"));
}

TEST_F(Scratch, ProcessesAreAlsoFoundByTheirCommandName) {
    // A shell that renames itself, as Wine names a Windows program's process after its
    // .exe while the executable is Wine's loader; it then waits on a pipe we hold.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("printf VELLORAAPP.EXE > /proc/$$/comm && read line"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);

    for (int i = 0; i < 200 && !IsProcessRunning("velloraapp.exe"); ++i) ::usleep(5000);
    EXPECT_TRUE(IsProcessRunning("velloraapp.exe"));
    EXPECT_TRUE(KillProcessByName("VelloraApp.exe"));
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(IsProcessRunning("VelloraApp.exe"));
}

} // namespace

TEST(SourceDateEpochTest, OnlyAPlainNumberOfSecondsPinsTheTime) {
    struct Case {
        const char* Value;  // nullptr: unset
        std::optional<std::int64_t> Pinned;
    };
    const Case Cases[] = {
        {nullptr, std::nullopt}, {"", std::nullopt},   {"1700000000", 1700000000}, {"0", 0},
        {"-5", std::nullopt},    {"12abc", std::nullopt}, {" 12", std::nullopt},
        {"99999999999999999999999", std::nullopt},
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
