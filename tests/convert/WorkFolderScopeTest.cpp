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

class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-command-" + std::to_string(::getpid()));
        fs::remove_all(Dir_);
        fs::create_directories(Dir_);
        Context_.WorkFolder = (Dir_ / "work").string() + "/";
    }
    void TearDown() override { fs::remove_all(Dir_); }
    fs::path Dir_;
    ConversionContext Context_;
};

TEST_F(ConvertCommand, EmptiesTheFolderBeforeAndAfterAlsoOnError) {
    fs::create_directories(Dir_ / "work/old");
    std::ofstream(Dir_ / "work/old/leftover.jpg") << "x";
    bool SawEmptyPrivateFolder = false;
    RunConvertCommand(Context_, {}, [&] {
        SawEmptyPrivateFolder = fs::is_empty(Dir_ / "work") &&
                                (fs::status(Dir_ / "work").permissions() & fs::perms::all) == fs::perms::owner_all;
        std::ofstream(Dir_ / "work/ppt1.jpg") << "x";
    });
    EXPECT_TRUE(SawEmptyPrivateFolder);
    EXPECT_FALSE(fs::exists(Dir_ / "work"));

    EXPECT_THROW(RunConvertCommand(Context_, {},
                                   [&] {
                                       std::ofstream(Dir_ / "work/ppt1.jpg") << "x";
                                       throw std::runtime_error("driver failed");
                                   }),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(Dir_ / "work"));
}

TEST_F(ConvertCommand, SparesTheSourceAndRefusesAForeignFolder) {
    fs::create_directories(Dir_ / "work");
    fs::permissions(Dir_ / "work", fs::perms::owner_all);
    const auto Source = Dir_ / "work/photo.jpg";
    std::ofstream(Source) << "precious";
    RunConvertCommand(Context_, {Source.string()}, [] {});
    EXPECT_TRUE(fs::exists(Source));

    fs::remove_all(Dir_ / "work");
    fs::create_directories(Dir_ / "elsewhere");
    std::ofstream(Dir_ / "elsewhere/keep.txt") << "x";
    fs::create_directory_symlink(Dir_ / "elsewhere", Dir_ / "work");
    bool Ran = false;
    EXPECT_THROW(RunConvertCommand(Context_, {}, [&] { Ran = true; }), std::runtime_error);
    EXPECT_FALSE(Ran);
    EXPECT_TRUE(fs::exists(Dir_ / "elsewhere/keep.txt"));
}

TEST_F(ConvertCommand, ConversionsSharingTheFolderDoNotOverlap) {
    std::atomic<bool> firstInside{false};
    bool WorkingFileSurvived = false;
    std::thread First([&] {
        RunConvertCommand(Context_, {}, [&] {
            std::ofstream(Dir_ / "work/picture.jpg") << "x";
            firstInside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            WorkingFileSurvived = fs::exists(Dir_ / "work/picture.jpg");
        });
    });
    while (!firstInside) std::this_thread::yield();
    RunConvertCommand(Context_, {}, [] {});
    First.join();
    EXPECT_TRUE(WorkingFileSurvived);
}

} // namespace
