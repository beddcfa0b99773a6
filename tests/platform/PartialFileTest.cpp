// SPDX-License-Identifier: GPL-3.0-or-later
// Partial files beside their targets: names that fit every legal target name, a
// placement that never replaces what it finds, and a sweep that removes only what a
// killed run of ours provably left.
#include "platform/system/PartialFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellora {
namespace {

namespace fs = std::filesystem;

class PartialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* Base = std::getenv("TMPDIR");
        std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/vellora-partial-XXXXXX";
        ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
        Dir_ = Pattern;
    }
    void TearDown() override { fs::remove_all(Dir_); }
    std::string File(const std::string& Name) const { return (Dir_ / Name).string(); }
    static void Write(const std::string& Path, const std::string& Bytes) { std::ofstream(Path) << Bytes; }
    static std::string Read(const std::string& Path) {
        std::ostringstream Out;
        Out << std::ifstream(Path).rdbuf();
        return Out.str();
    }
    // Makes Path look untouched for an hour.
    static void Age(const std::string& Path) {
        const timespec Times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW), 0);
    }
    fs::path Dir_;
};

TEST(PartialNames, FitTheFolderWhateverTheTargetsLength) {
    const std::string Accented = "\xC3\xA9"; // é, two bytes
    struct Case {
        std::string Base;
        std::string Kept; // the part of the base the temporary name keeps
    };
    const Case Cases[] = {
        {"report.pdf", "report.pdf"},
        {std::string(242, 'a'), std::string(242, 'a')},
        {std::string(243, 'a'), std::string(242, 'a')},
        {std::string(255, 'a'), std::string(242, 'a')},
        // A cut that would fall inside a character falls before it.
        {std::string(241, 'a') + Accented + "b.pdf", std::string(241, 'a')},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Base.size());
        const std::string Pattern = PartialNamePattern("/some/folder/" + C.Base, 255);
        EXPECT_EQ(Pattern, "." + C.Kept + ".XXXXXX.part");
        EXPECT_LE(Pattern.size(), 255u);
        EXPECT_TRUE(IsPartialNameOf("." + C.Kept + ".a1B2c3.part", "/some/folder/" + C.Base, 255));
    }
}

TEST(PartialNames, OnlyTheExactNamingIsOurs) {
    const std::string Target = "/x/a.pdf";
    EXPECT_TRUE(IsPartialNameOf(".a.pdf.Zz09aB.part", Target, 255));
    for (const char* Other : {".a.pdf.Zz09a.part", ".a.pdf.Zz09aBC.part", ".a.pdf.Zz-9aB.part", "a.pdf.Zz09aB.part",
                              ".b.pdf.Zz09aB.part", ".a.pdf.Zz09aB.parts", ".a.pdf.Zz09aB.tmp", ".aa.pdf.Zz09aB.part"})
        EXPECT_FALSE(IsPartialNameOf(Other, Target, 255)) << Other;
}

TEST_F(PartialFiles, ATargetOfTheLongestLegalNameGetsItsPartialFile) {
    const std::string Target = File(std::string(251, 'n') + ".pdf");
    PartialFile Partial = CreatePartialFile(Target);
    ASSERT_GE(Partial.Fd, 0) << std::strerror(errno);
    ::close(Partial.Fd);
    EXPECT_EQ(MoveIntoPlaceNoReplace(Partial.Name, Target), 0);
    EXPECT_TRUE(fs::is_regular_file(Target));
    EXPECT_FALSE(fs::exists(Partial.Name));
}

TEST_F(PartialFiles, PlacingNeverReplacesWhatIsThere) {
    struct Case {
        const char* Name;
        int (*Move)(const std::string&, const std::string&);
    };
    for (const Case& C : {Case{"renameat2", MoveIntoPlaceNoReplace}, Case{"link", MoveIntoPlaceByLink}}) {
        SCOPED_TRACE(C.Name);
        const std::string New = File("new"), Target = File("target.pdf");
        // A file, a link to a file, a dangling link: each stays as it was.
        Write(File("theirs"), "theirs");
        Write(Target, "old");
        Write(New, "new");
        EXPECT_EQ(C.Move(New, Target), EEXIST);
        EXPECT_EQ(Read(Target), "old");
        fs::remove(Target);
        fs::create_symlink(File("theirs"), Target);
        EXPECT_EQ(C.Move(New, Target), EEXIST);
        EXPECT_TRUE(fs::is_symlink(Target));
        EXPECT_EQ(Read(File("theirs")), "theirs");
        fs::remove(Target);
        fs::create_symlink(File("nowhere"), Target);
        EXPECT_EQ(C.Move(New, Target), EEXIST);
        EXPECT_FALSE(fs::exists(File("nowhere")));
        EXPECT_EQ(Read(New), "new");
        // A free name takes it, and only one name is left.
        fs::remove(Target);
        EXPECT_EQ(C.Move(New, Target), 0);
        EXPECT_EQ(Read(Target), "new");
        EXPECT_FALSE(fs::exists(New));
        fs::remove(Target);
    }
}

TEST_F(PartialFiles, TheSweepRemovesOnlyWhatAKilledRunOfOursLeft) {
    const std::string Target = File("a.pdf");
    // Left by a killed run: our naming, unlocked, unchanged for an hour.
    const std::string Left = File(".a.pdf.Qw3rTy.part");
    Write(Left, "partial");
    Age(Left);
    // Still being written: its writer holds the lock, however old the file looks.
    PartialFile Live = CreatePartialFile(Target);
    ASSERT_GE(Live.Fd, 0);
    Age(Live.Name);
    // Just created: the writer may not have locked it yet.
    const std::string Fresh = File(".a.pdf.Fr35hh.part");
    Write(Fresh, "fresh");
    // Not ours to judge: another target's, another naming, a link, a file with a
    // second name.
    const std::string Others[] = {File(".b.pdf.Qw3rTy.part"), File("a.pdf.Qw3rTy.part"), File(".a.pdf.Qw3rT.part")};
    for (const std::string& Other : Others) {
        Write(Other, "other");
        Age(Other);
    }
    Write(File("pointed-at"), "kept");
    const std::string Link = File(".a.pdf.L1nk00.part");
    fs::create_symlink(File("pointed-at"), Link);
    Age(Link);
    const std::string Linked = File(".a.pdf.H4rdLk.part");
    Write(Linked, "linked");
    fs::create_hard_link(Linked, File("second-name"));
    Age(Linked);

    EXPECT_EQ(SweepStalePartialFiles(Target), 1);
    EXPECT_FALSE(fs::exists(Left));
    EXPECT_TRUE(fs::exists(Live.Name));
    EXPECT_TRUE(fs::exists(Fresh));
    for (const std::string& Other : Others) EXPECT_TRUE(fs::exists(Other)) << Other;
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(Read(File("pointed-at")), "kept");
    EXPECT_TRUE(fs::exists(Linked));

    // Its writer gone, the aged file is left behind too.
    ::close(Live.Fd);
    EXPECT_EQ(SweepStalePartialFiles(Target), 1);
    EXPECT_FALSE(fs::exists(Live.Name));
}

// The lock goes with its writer, however it ends: a writer killed outright leaves a
// file the sweep may take, one still alive keeps its file.
TEST_F(PartialFiles, AWritersLockLastsExactlyAsLongAsItsProcess) {
    const std::string Target = File("k.pdf");
    int Ready[2], Hold[2];
    ASSERT_EQ(::pipe(Ready), 0);
    ASSERT_EQ(::pipe(Hold), 0);
    const pid_t Writer = ::fork();
    ASSERT_GE(Writer, 0);
    if (Writer == 0) {
        const PartialFile Partial = CreatePartialFile(Target);
        const char Made = Partial.Fd >= 0 ? 'y' : 'n';
        (void)!::write(Ready[1], &Made, 1);
        char Wait;
        (void)!::read(Hold[0], &Wait, 1); // until the test lets go, or for ever
        ::_exit(0);
    }
    char Made = 0;
    ASSERT_EQ(::read(Ready[0], &Made, 1), 1);
    ASSERT_EQ(Made, 'y');
    std::string Name;
    for (const auto& Entry : fs::directory_iterator(Dir_))
        if (Entry.path().filename().string().ends_with(".part")) Name = Entry.path().string();
    ASSERT_FALSE(Name.empty());
    Age(Name);
    EXPECT_EQ(SweepStalePartialFiles(Target), 0);
    EXPECT_TRUE(fs::exists(Name));

    ::kill(Writer, SIGKILL);
    int Status = 0;
    ASSERT_EQ(::waitpid(Writer, &Status, 0), Writer);
    EXPECT_EQ(SweepStalePartialFiles(Target), 1);
    EXPECT_FALSE(fs::exists(Name));
    for (int Fd : {Ready[0], Ready[1], Hold[0], Hold[1]}) ::close(Fd);
}

TEST_F(PartialFiles, IdentityIsTheNamesOwnNotWhereALinkPoints) {
    Write(File("file"), "x");
    fs::create_symlink(File("file"), File("link"));
    ASSERT_TRUE(IdentityOfName(File("file")));
    ASSERT_TRUE(IdentityOfName(File("link")));
    EXPECT_NE(*IdentityOfName(File("file")), *IdentityOfName(File("link")));
    EXPECT_FALSE(IdentityOfName(File("missing")));
}

} // namespace
} // namespace vellora
