// SPDX-License-Identifier: GPL-3.0-or-later
// What the user had is never lost: the old PDF survives every failure and every
// interruption, nothing half-written stays behind, and what is not a PDF file is never
// replaced.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/StoredZip.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A packaged presentation of Slides slides, each a rectangle and its number.
std::string LongPresentation(int Slides) {
    std::string Content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2">
 <office:body><office:presentation>
)";
    for (int S = 1; S <= Slides; ++S)
        Content += "<draw:page draw:name=\"Slide" + std::to_string(S) +
                   "\"><draw:rect svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"10cm\"><text:p>" +
                   std::to_string(S) + "</text:p></draw:rect></draw:page>\n";
    Content += "</office:presentation></office:body></office:document-content>\n";
    return PresentationPackage(Content);
}

class NothingLostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Tmp_);
        WriteFile(Old_, "the old PDF");
    }
    ConverterResult Convert(std::vector<std::string> Args, std::vector<std::string> Env = {}, rlim_t Limit = 0,
                            std::function<void(pid_t)> While = {}) {
        Env.push_back("TMPDIR=" + Tmp_);
        return RunConverter({std::move(Args), std::move(Env), Dir_.Path().string(), Limit, std::move(While)});
    }
    // Nothing half-written beside the target, no working files, no office of ours.
    void ExpectNothingLeft() {
        for (const auto& E : fs::directory_iterator(Dir_.Path()))
            EXPECT_FALSE(E.path().filename().string().ends_with(".part")) << E.path();
        for (const char* Worker : {"", "-job2"})
            EXPECT_FALSE(fs::exists(Tmp_ + "/Paltrigo-" + std::to_string(::geteuid()) + Worker)) << Worker;
        EXPECT_FALSE(fs::exists(Tmp_ + "/vellora-office-" + std::to_string(::geteuid()))) << "office folder left";
        for (int I = 0; I < 100 && ProcessesMentioning(Tmp_) > 0; ++I) std::this_thread::sleep_for(20ms);
        EXPECT_EQ(ProcessesMentioning(Tmp_), 0) << "an office outlived the run";
    }
    // The first file in the target's folder whose name ends with Suffix, or "".
    std::string Find(const std::string& Folder, const std::string& Suffix) {
        std::error_code Ec;
        for (const auto& E : fs::directory_iterator(Folder, Ec))
            if (E.path().filename().string().ends_with(Suffix)) return E.path();
        return "";
    }

    TempDir Dir_;
    const std::string Tmp_ = Dir_.File("tmp");
    const std::string Old_ = Dir_.File("old.pdf");
};

TEST_F(NothingLostTest, TheOldPdfSurvivesEveryFailure) {
    WriteFile(Dir_.File("bad.jpg"), "not a picture");
    // Noise, so the working JPEG and the PDF are far larger than the limit below.
    fixtures::WriteJpeg(Dir_.File("photo.jpg"), 1600, 1200, [](int X, int Y, int, int) {
        const unsigned V = (static_cast<unsigned>(X) * 2654435761u) ^ (static_cast<unsigned>(Y) * 40503u);
        return fixtures::Rgb{static_cast<std::uint8_t>(V), static_cast<std::uint8_t>(V >> 8),
                             static_cast<std::uint8_t>(V >> 16)};
    });
    fs::copy_file(OfficeFixtures + "slides4.ppt", Dir_.File("deck.ppt"));
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        rlim_t Limit;
    };
    const Case Cases[] = {
        {"a source that is no picture", {"picture", "bad.jpg"}, {}, 0},
        {"the disk full half way", {"picture", "photo.jpg"}, {}, 30000},
        {"the office dying", {"ppt", "deck.ppt"}, {"VELLORA_OFFICE_PROGRAM=/bin/false"}, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::string> Args = C.Args;
        Args.insert(Args.end(), {"-o", "old.pdf", "--yes"});
        const ConverterResult R = Convert(Args, C.Env, C.Limit);
        EXPECT_EQ(R.Exit, 1) << R.Err;
        EXPECT_TRUE(ReadFile(Old_) == "the old PDF") << "the old PDF was replaced or damaged";
        ExpectNothingLeft();
    }
}

// Ctrl-C, kill and a closed terminal end the run at once with the usual status; the
// old PDF is kept, the half-written one, the working files and the office are gone.
TEST_F(NothingLostTest, AnInterruptedRunLeavesTheOldPdfAndNothingElse) {
    fs::copy_file(OfficeFixtures + "slides20.ppt", Dir_.File("deck.ppt"));
    fs::copy_file(OfficeFixtures + "word-ten-pages.doc", Dir_.File("report.doc"));
    WriteFile(Dir_.File("long.odp"), LongPresentation(150));
    const std::string Work = Tmp_ + "/Paltrigo-" + std::to_string(::geteuid());
    struct Case {
        int Signal;
        std::vector<std::string> Args;
        std::string Folder, Shows; // the signal is sent once Folder holds a file ending so
    };
    const Case Cases[] = {
        {SIGINT, {"ppt", "deck.ppt"}, Work, "ppt3.jpg"},
        {SIGTERM, {"word", "report.doc"}, Dir_.Path().string(), ".part"},
        {SIGHUP, {"ppt", "deck.ppt"}, Work, "ppt2.jpg"},
        // A long deck's last slide is the second office's first picture: both run.
        {SIGINT, {"ppt", "long.odp"}, Work, "ppt150.jpg"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Signal);
        std::vector<std::string> Args = C.Args;
        Args.insert(Args.end(), {"-o", "old.pdf", "--yes"});
        bool Sent = false;
        const ConverterResult R = Convert(Args, {}, 0, [&](pid_t Pid) {
            // Well before the end: the whole run takes seconds, a poll a millisecond.
            for (int I = 0; I < 60000 && !Sent; ++I) {
                if (!Find(C.Folder, C.Shows).empty()) Sent = ::kill(Pid, C.Signal) == 0;
                if (!Sent) std::this_thread::sleep_for(1ms);
            }
        });
        ASSERT_TRUE(Sent) << "the run never reached the point to interrupt: " << R.Err;
        EXPECT_EQ(R.Exit, 128 + C.Signal) << R.Err;
        EXPECT_TRUE(ReadFile(Old_) == "the old PDF") << "the old PDF was replaced or damaged";
        ExpectNothingLeft();
    }
}

// Ctrl-C while two offices each convert a deck of a batch: the run ends at once, each
// old PDF is kept and neither office nor any half-written file is left.
TEST_F(NothingLostTest, AnInterruptedBatchOfSeveralAtOnceLeavesEveryOldPdfAndNothingElse) {
    const std::string Work = Tmp_ + "/Paltrigo-" + std::to_string(::geteuid());
    for (const std::string Name : {"one", "two", "three"}) {
        fs::copy_file(OfficeFixtures + "slides20.ppt", Dir_.File(Name + ".ppt"));
        WriteFile(Dir_.File(Name + ".pdf"), "the old PDF");
    }
    bool Sent = false;
    const ConverterResult R =
        Convert({"ppt", "one.ppt", "two.ppt", "three.ppt", "--jobs", "2", "--yes"}, {}, 0, [&](pid_t Pid) {
            // Both workers are exporting slides when the signal comes.
            for (int I = 0; I < 120000 && !Sent; ++I) {
                if (!Find(Work, "ppt3.jpg").empty() && !Find(Work + "-job2", "ppt3.jpg").empty())
                    Sent = ::kill(Pid, SIGINT) == 0;
                if (!Sent) std::this_thread::sleep_for(1ms);
            }
        });
    ASSERT_TRUE(Sent) << "the two workers never exported at the same time: " << R.Err;
    EXPECT_EQ(R.Exit, 128 + SIGINT) << R.Err;
    for (const std::string Name : {"one", "two", "three"})
        EXPECT_TRUE(ReadFile(Dir_.File(Name + ".pdf")) == "the old PDF") << Name;
    ExpectNothingLeft();
}

TEST_F(NothingLostTest, WhatIsNotAPdfFileIsNeverReplaced) {
    fixtures::WriteJpeg(Dir_.File("photo.jpg"), 80, 60, fixtures::Solid({0, 120, 0}));
    ASSERT_EQ(::mkfifo(Dir_.File("pipe.pdf").c_str(), 0600), 0);
    fs::create_directory(Dir_.File("folder.pdf"));
    for (const std::string& Target : {std::string("/dev/null"), Dir_.File("pipe.pdf"), Dir_.File("folder.pdf")}) {
        SCOPED_TRACE(Target);
        const ConverterResult R = Convert({"picture", "photo.jpg", "-o", Target, "--yes"});
        EXPECT_EQ(R.Exit, 1);
        EXPECT_NE(R.Err.find(Target), std::string::npos) << R.Err;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(Dir_.File("pipe.pdf")));
    EXPECT_TRUE(fs::is_directory(Dir_.File("folder.pdf")));

    // A link at the target is replaced by the PDF; the file it pointed at stays.
    WriteFile(Dir_.File("elsewhere.txt"), "not ours");
    fs::create_symlink(Dir_.File("elsewhere.txt"), Dir_.File("linked.pdf"));
    EXPECT_EQ(Convert({"picture", "photo.jpg", "-o", "linked.pdf", "--yes"}).Exit, 0);
    EXPECT_EQ(ReadFile(Dir_.File("elsewhere.txt")), "not ours");
    EXPECT_FALSE(fs::is_symlink(Dir_.File("linked.pdf")));
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("linked.pdf")), "");

    // A PDF put into the working folder would be emptied away with it.
    const std::string Work = Tmp_ + "/Paltrigo-" + std::to_string(::geteuid()) + "/";
    // So would one put among the office's private files.
    fs::copy_file(OfficeFixtures + "slides1.ppt", Dir_.File("deck.ppt"));
    const std::string OfficeRoot = Tmp_ + "/vellora-office-" + std::to_string(::geteuid()) + "/";
    for (const auto& Args : {std::vector<std::string>{"picture", "photo.jpg", "-o", Work + "photo.pdf"},
                             std::vector<std::string>{"ppt", "deck.ppt", "-o", OfficeRoot + "deck.pdf"}}) {
        const ConverterResult R = Convert(Args);
        EXPECT_EQ(R.Exit, 1) << Args.back();
        EXPECT_NE(R.Err.find("lies in a folder the converter empties"), std::string::npos) << R.Err;
    }
    ExpectNothingLeft();
}

// A batch whose second file fails keeps the first one's fresh PDF, and counts it.
TEST_F(NothingLostTest, ABatchKeepsWhatItConvertedAndCountsIt) {
    fixtures::WriteJpeg(Dir_.File("x.jpg"), 80, 60, fixtures::Solid({0, 0, 200}));
    WriteFile(Dir_.File("x.png"), "not a picture");
    const ConverterResult R = Convert({"picture", "x.jpg", "x.png", "--yes"});
    EXPECT_EQ(R.Exit, 1);
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("x.pdf")), "");
    EXPECT_NE(R.Out.find("1 converted, 1 failed, 0 skipped (target exists)"), std::string::npos) << R.Out;
    ExpectNothingLeft();
}

} // namespace
} // namespace vellora::test
