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
        dir_ = fs::temp_directory_path() / ("vellora-command-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        context_.WorkFolder = (dir_ / "work").string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    ConversionContext context_;
};

TEST_F(ConvertCommand, EmptiesTheFolderBeforeAndAfterAlsoOnError) {
    fs::create_directories(dir_ / "work/old");
    std::ofstream(dir_ / "work/old/leftover.jpg") << "x";
    bool sawEmptyPrivateFolder = false;
    RunConvertCommand(context_, {}, [&] {
        sawEmptyPrivateFolder = fs::is_empty(dir_ / "work") &&
                                (fs::status(dir_ / "work").permissions() & fs::perms::all) == fs::perms::owner_all;
        std::ofstream(dir_ / "work/ppt1.jpg") << "x";
    });
    EXPECT_TRUE(sawEmptyPrivateFolder);
    EXPECT_FALSE(fs::exists(dir_ / "work"));

    EXPECT_THROW(RunConvertCommand(context_, {},
                                   [&] {
                                       std::ofstream(dir_ / "work/ppt1.jpg") << "x";
                                       throw std::runtime_error("driver failed");
                                   }),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(dir_ / "work"));
}

TEST_F(ConvertCommand, SparesTheSourceAndRefusesAForeignFolder) {
    fs::create_directories(dir_ / "work");
    fs::permissions(dir_ / "work", fs::perms::owner_all);
    const auto source = dir_ / "work/photo.jpg";
    std::ofstream(source) << "precious";
    RunConvertCommand(context_, {source.string()}, [] {});
    EXPECT_TRUE(fs::exists(source));

    fs::remove_all(dir_ / "work");
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere/keep.txt") << "x";
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "work");
    bool ran = false;
    EXPECT_THROW(RunConvertCommand(context_, {}, [&] { ran = true; }), std::runtime_error);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere/keep.txt"));
}

TEST_F(ConvertCommand, ConversionsSharingTheFolderDoNotOverlap) {
    std::atomic<bool> firstInside{false};
    bool workingFileSurvived = false;
    std::thread first([&] {
        RunConvertCommand(context_, {}, [&] {
            std::ofstream(dir_ / "work/picture.jpg") << "x";
            firstInside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            workingFileSurvived = fs::exists(dir_ / "work/picture.jpg");
        });
    });
    while (!firstInside) std::this_thread::yield();
    RunConvertCommand(context_, {}, [] {});
    first.join();
    EXPECT_TRUE(workingFileSurvived);
}

} // namespace
