// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/WorkFolderScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellora;

namespace {

// Exercises a scope object that holds a conversion's work folder: it empties the folder on entry,
// removes it on exit, spares the source files it is given, throws if a link stands in the folder's
// place and makes a second holder wait. The fixture gives each test a fresh directory named after
// the process id, with the folder under test as its child "work" and the lock beside it as
// "work.lock". Scopes live in inner blocks or threads, so a check placed after one sees what its
// destructor left.
class WorkFolderScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-scope-" + std::to_string(::getpid()));
        fs::remove_all(Dir_);
        fs::create_directories(Dir_);
        Work_ = (Dir_ / "work").string() + "/";
    }
    void TearDown() override { fs::remove_all(Dir_); }
    fs::path Dir_;
    std::string Work_;
};

TEST_F(WorkFolderScopeTest, EmptiesTheFolderBeforeAndAfterAlsoOnError) {
    fs::create_directories(Dir_ / "work/old");
    std::ofstream(Dir_ / "work/old/leftover.jpg") << "x";
    {
        const WorkFolderScope Scope(Work_, {});
        EXPECT_TRUE(fs::is_empty(Dir_ / "work"));
        // Masking with perms::all drops the set-id and sticky bits, so only the nine access bits
        // must equal 0700.
        EXPECT_EQ(fs::status(Dir_ / "work").permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(Dir_ / "work/ppt1.jpg") << "x";
    }
    EXPECT_FALSE(fs::exists(Dir_ / "work"));

    try {
        // Unwinding destroys Scope before the handler is entered, so the check after the catch
        // sees the folder as the destructor left it.
        const WorkFolderScope Scope(Work_, {});
        std::ofstream(Dir_ / "work/ppt1.jpg") << "x";
        throw std::runtime_error("driver failed");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(fs::exists(Dir_ / "work"));
}

TEST_F(WorkFolderScopeTest, SparesTheSourceAndRefusesAForeignFolder) {
    fs::create_directories(Dir_ / "work");
    fs::permissions(Dir_ / "work", fs::perms::owner_all);
    const auto Source = Dir_ / "work/photo.jpg";
    std::ofstream(Source) << "precious";
    { const WorkFolderScope Scope(Work_, {Source.string()}); }
    // Checked once the block has closed, so the source must survive both the emptying on entry and
    // the removal on exit.
    EXPECT_TRUE(fs::exists(Source));

    fs::remove_all(Dir_ / "work");
    fs::create_directories(Dir_ / "elsewhere");
    std::ofstream(Dir_ / "elsewhere/keep.txt") << "x";
    fs::create_directory_symlink(Dir_ / "elsewhere", Dir_ / "work");
    // Following the link would empty a folder that is not the converter's, so keep.txt must
    // outlive the refusal.
    EXPECT_THROW(WorkFolderScope(Work_, {}), std::runtime_error);
    EXPECT_TRUE(fs::exists(Dir_ / "elsewhere/keep.txt"));
}

TEST_F(WorkFolderScopeTest, ConversionsSharingTheFolderDoNotOverlap) {
    std::atomic<bool> FirstInside{false};
    bool WorkingFileSurvived = false;
    std::thread First([&] {
        const WorkFolderScope Scope(Work_, {});
        std::ofstream(Dir_ / "work/picture.jpg") << "x";
        FirstInside = true;
        // The second scope is requested as soon as FirstInside is set, well within this pause. If
        // it did not wait, it would empty the folder now and picture.jpg would be gone at the next
        // line.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        WorkingFileSurvived = fs::exists(Dir_ / "work/picture.jpg");
    });
    while (!FirstInside) std::this_thread::yield();
    { const WorkFolderScope Second(Work_, {}); }
    First.join();
    EXPECT_TRUE(WorkingFileSurvived);
}

} // namespace

// Whatever stands at the lock file's place and is not a file of ours is named,
// with its owner and what to remove, never a bare system error.
TEST_F(WorkFolderScopeTest, SaysWhoseTheLockFileIsAndWhatToRemove) {
    const std::string Lock = (Dir_ / "work.lock").string();
    struct Case {
        const char* Name;
        bool Link;
        uid_t Owner;
        std::string Says;
    };
    const uid_t Me = ::geteuid();
    const Case Cases[] = {
        {"another user's link", true, 65534,
         "The lock file " + Lock +
             " is a link belonging to nobody (user 65534), not to you; it must be removed (by nobody or an "
             "administrator) before you convert"},
        {"another user's file", false, 65534,
         "The lock file " + Lock +
             " is a file belonging to nobody (user 65534), not to you; it must be removed (by nobody or an "
             "administrator) before you convert"},
        {"our own link", true, Me, "The lock file " + Lock + " is a link; remove it and try again"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Removes the link itself and not its target, and does nothing on the first pass, when no
        // lock file exists yet.
        fs::remove(Lock);
        if (C.Link)
            fs::create_symlink(Dir_ / "elsewhere", Lock);
        else
            std::ofstream(Lock) << "";
        // lchown changes the owner of the link itself, where chown would follow it.
        if (C.Owner != Me && ::lchown(Lock.c_str(), C.Owner, C.Owner) != 0)
            GTEST_SKIP() << "only root can plant another user's lock file";
        try {
            const WorkFolderScope Scope(Work_, {});
            ADD_FAILURE() << "locked through it";
        } catch (const std::exception& E) {
            EXPECT_EQ(std::string(E.what()), C.Says);
        }
    }
}
