// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion job every front end runs, for each outcome it can have: converted,
// declined question, failed check, failed driver, Word running and not to be ended.
#include <linux/fs.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/ConversionJob.h"
#include "support/ImmutableFile.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/Recorders.h"
#include "support/WordStandIn.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// The first entry of the first JPEG quantization table in Bytes, which tells the
// quality the picture was encoded at; -1 when there is none.
int FirstLuminanceQuantizer(const std::string& Bytes) {
    const auto At = Bytes.find("\xFF\xDB");
    if (At == std::string::npos || At + 5 >= Bytes.size()) return -1;
    return static_cast<unsigned char>(Bytes[At + 5]);
}

class ConversionJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        Context_.WorkFolder = Dir_.File("work") + "/";
        Context_.Prompt = &Prompt_;
        Context_.Progress = &Progress_;
        Context_.Office = &Office_;
        Context_.WordProcesses = {[this](const std::string&) { return WordRuns_; },
                                  [this](const std::string& Name) {
                                      Ended_.push_back(Name);
                                      WordRuns_ = false;
                                      return true;
                                  }};
        Photo_ = Dir_.File("photo.jpg");
        fixtures::WriteJpeg(Photo_, 60, 40, fixtures::Solid({200, 0, 0}));
        Report_ = Dir_.File("report.doc");
        WriteFile(Report_, "stand-in");
        Office_.Documents[Report_] = {Portrait(), Landscape()};
    }

    ConversionRequest Picture(const std::string& Source, const std::string& Target) const {
        ConversionRequest R;
        R.Kind = ConversionKind::Picture;
        R.Source = Source;
        R.Target = Target;
        return R;
    }
    ConversionRequest Word(RunningWordChoice Choice, int Method = WordMethodClipboard) const {
        ConversionRequest R;
        R.Kind = ConversionKind::WordDocument;
        R.Source = Report_;
        R.Target = Dir_.File("report.pdf");
        R.Options.WordMethod = Method;
        R.Options.RunningWord = Choice;
        return R;
    }
    bool WorkFolderGone() const { return !fs::exists(Context_.WorkFolder); }

    TempDir Dir_;
    StandInOffice Office_;
    RecordingPrompt Prompt_;
    RecordingProgress Progress_;
    ConversionContext Context_;
    bool WordRuns_ = false;
    std::vector<std::string> Ended_;
    std::string Photo_, Report_;
};

TEST_F(ConversionJobTest, ConvertsInAPrivateWorkingFolderItEmptiesAfterwards) {
    const ConversionOutcome Out = RunConversion(Picture(Photo_, Dir_.File("photo.pdf")), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("photo.pdf")), "");
    EXPECT_TRUE(WorkFolderGone());
    EXPECT_TRUE(Prompt_.Asked.empty());

    // A picture lying in the working folder itself is spared when it is emptied.
    fs::create_directories(Context_.WorkFolder);
    fs::permissions(Context_.WorkFolder, fs::perms::owner_all);
    const std::string Inside = Context_.WorkFolder + "inside.jpg";
    fs::copy_file(Photo_, Inside);
    EXPECT_EQ(RunConversion(Picture(Inside, Dir_.File("inside.pdf")), Context_).Status, ConversionStatus::Converted);
    EXPECT_TRUE(fs::exists(Inside));
}

TEST_F(ConversionJobTest, KeepsTheTargetWhenTheQuestionIsDeclined) {
    WriteFile(Dir_.File("photo.pdf"), "keep me");
    Prompt_.Answer = false;
    const ConversionOutcome Out = RunConversion(Picture(Photo_, Dir_.File("photo.pdf")), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Declined);
    EXPECT_EQ(Prompt_.Asked.size(), 1u);
    EXPECT_EQ(ReadFile(Dir_.File("photo.pdf")), "keep me");
    EXPECT_TRUE(WorkFolderGone());
}

TEST_F(ConversionJobTest, AFailedCheckRunsNothingAndSaysWhy) {
    struct Case {
        std::string Source, Target, Says;
    };
    const Case Cases[] = {
        {"", Dir_.File("x.pdf"), "Picture files can't for empty"},
        {Dir_.File("missing.jpg"), Dir_.File("x.pdf"), Dir_.File("missing.jpg") + "Picture file does not exist"},
        {Photo_, "", "pdfFiles can't for empty"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Says);
        const ConversionOutcome Out = RunConversion(Picture(C.Source, C.Target), Context_);
        EXPECT_EQ(Out.Status, ConversionStatus::Failed);
        EXPECT_EQ(Out.Message, C.Says);
        EXPECT_FALSE(fs::exists(Dir_.File("x.pdf")));
    }
    EXPECT_TRUE(WorkFolderGone());
}

TEST_F(ConversionJobTest, AFailedDriverLeavesOnlyWhatWasThereBefore) {
    const std::string Bad = Dir_.File("bad.jpg");
    WriteFile(Bad, "not a picture at all");
    WriteFile(Dir_.File("neighbour.pdf"), "someone else's");
    const ConversionOutcome Out = RunConversion(Picture(Bad, Dir_.File("bad.pdf")), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_NE(Out.Message.find(Bad), std::string::npos) << Out.Message;
    EXPECT_FALSE(fs::exists(Dir_.File("bad.pdf")));
    EXPECT_EQ(ReadFile(Dir_.File("neighbour.pdf")), "someone else's");
    EXPECT_EQ(ReadFile(Bad), "not a picture at all");
    EXPECT_TRUE(WorkFolderGone());

    // The office failing half way through a Word document: the same.
    Office_.FailOnPicture = 2;
    const ConversionOutcome Word = RunConversion(this->Word(RunningWordChoice::Ask), Context_);
    EXPECT_EQ(Word.Status, ConversionStatus::Failed);
    EXPECT_NE(Word.Message.find("failed on page 2"), std::string::npos) << Word.Message;
    EXPECT_FALSE(fs::exists(Dir_.File("report.pdf")));
    EXPECT_EQ(Office_.Log.Closed, Office_.Log.Opened);
    EXPECT_EQ(Progress_.Calls.back(), "end");
    EXPECT_TRUE(WorkFolderGone());
}

TEST_F(ConversionJobTest, ARunningWordIsEndedOnlyWhenAllowed) {
    const std::string Notice = "Word Has been in operation, please Save yourself files, shut down word";
    const std::string Question = "Word has been in operation, whether to need to program management closed word";
    struct Case {
        RunningWordChoice Choice;
        bool Answer;
        ConversionStatus Status;
        std::size_t Asked, Ended;
    };
    const Case Cases[] = {
        {RunningWordChoice::Leave, true, ConversionStatus::WordRunning, 0, 0},
        {RunningWordChoice::Ask, false, ConversionStatus::WordRunning, 1, 0},
        {RunningWordChoice::Ask, true, ConversionStatus::Converted, 1, 1},
        {RunningWordChoice::End, false, ConversionStatus::Converted, 0, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Choice) * 10 + C.Answer);
        WordRuns_ = true;
        Ended_.clear();
        Prompt_ = {};
        Prompt_.Answer = C.Answer;
        fs::remove(Dir_.File("report.pdf"));
        const int OpenedBefore = Office_.Log.Opened;
        const ConversionOutcome Out = RunConversion(Word(C.Choice), Context_);
        EXPECT_EQ(Out.Status, C.Status) << Out.Message;
        EXPECT_EQ(Prompt_.Told, std::vector<std::string>{Notice});
        EXPECT_EQ(Prompt_.Asked.size(), C.Asked);
        if (C.Asked) {
            EXPECT_EQ(Prompt_.Asked[0], Question + "|" + Question);
        }
        EXPECT_EQ(Ended_.size(), C.Ended);
        const bool Converted = C.Status == ConversionStatus::Converted;
        EXPECT_EQ(Office_.Log.Opened - OpenedBefore, Converted ? 1 : 0);
        EXPECT_EQ(fs::exists(Dir_.File("report.pdf")), Converted);
    }
}

TEST_F(ConversionJobTest, WordDocumentsTakeTheChosenMethodAndQuality) {
    for (int Method : {WordMethodClipboard, WordMethodScreen}) {
        SCOPED_TRACE(Method);
        fs::remove(Dir_.File("report.pdf"));
        Office_.Log = {};
        ConversionRequest R = Word(RunningWordChoice::Ask, Method);
        R.Options.ExportQuality = 40;
        EXPECT_EQ(RunConversion(R, Context_).Status, ConversionStatus::Converted);
        EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("report.pdf")), "");
        // libjpeg's luminance table at quality 40 starts at 16 * 125 / 100 = 20 (1 at 100).
        EXPECT_EQ(FirstLuminanceQuantizer(ReadFile(Dir_.File("report.pdf"))), 20);
        ASSERT_EQ(Office_.Log.Pictures.size(), 2u);
        EXPECT_EQ(Office_.Log.Pictures[0].WholePage, Method == WordMethodScreen);
    }
    // A method the window cannot offer converts nothing and says so.
    fs::remove(Dir_.File("report.pdf"));
    const ConversionOutcome Out = RunConversion(Word(RunningWordChoice::Ask, 7), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_FALSE(fs::exists(Dir_.File("report.pdf")));
}

// A PDF put where the converter empties its folders would be gone; an empty document
// would come out as a blank page.
TEST_F(ConversionJobTest, RefusesTargetsInItsOwnFoldersAndEmptyDocuments) {
    fs::create_directories(Context_.WorkFolder);
    const std::string Inside = Context_.WorkFolder + "sub/../photo.pdf";
    ConversionOutcome Out = RunConversion(Picture(Photo_, Inside), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_NE(Out.Message.find("lies in a folder the converter empties"), std::string::npos) << Out.Message;
    EXPECT_TRUE(Prompt_.Asked.empty());
    // So are the folders of the conversions running beside it.
    Context_.OtherWorkFolders = {Dir_.File("other-worker") + "/"};
    Out = RunConversion(Picture(Photo_, Dir_.File("other-worker/photo.pdf")), Context_);
    EXPECT_NE(Out.Message.find("lies in a folder the converter empties"), std::string::npos) << Out.Message;
    Context_.OtherWorkFolders.clear();

    const std::string Empty = Dir_.File("empty.ppt");
    WriteFile(Empty, "");
    ConversionRequest R = Word(RunningWordChoice::Ask);
    R.Kind = ConversionKind::Presentation;
    R.Source = Empty;
    Out = RunConversion(R, Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_EQ(Out.Message, Empty + " is empty; there is nothing to convert");
    EXPECT_FALSE(fs::exists(R.Target));
}

TEST_F(ConversionJobTest, DocumentsNeedAnOffice) {
    Context_.Office = nullptr;
    ConversionRequest R = Word(RunningWordChoice::Ask);
    EXPECT_EQ(RunConversion(R, Context_).Status, ConversionStatus::Failed);
    R.Kind = ConversionKind::Presentation;
    const ConversionOutcome Out = RunConversion(R, Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_EQ(Out.Message, "No office is available to open documents");
    EXPECT_FALSE(fs::exists(Dir_.File("report.pdf")));
}

// Files of our temporary naming left in the test's folder.
std::vector<std::string> PartialFilesIn(const TempDir& Dir) {
    std::vector<std::string> Found;
    for (const auto& Entry : fs::directory_iterator(Dir.Path())) {
        const std::string Name = Entry.path().filename().string();
        if (Name.size() > 5 && Name.front() == '.' && Name.ends_with(".part")) Found.push_back(Name);
    }
    return Found;
}

// Something put at the target by someone else while the PDF is being made: the run
// fails, what appeared stays as it was, and nothing of the run is left.
TEST_F(ConversionJobTest, WhatAppearsAtTheTargetDuringTheRunIsNeverReplaced) {
    const std::string Target = Dir_.File("photo.pdf"), Theirs = Dir_.File("theirs.pdf");
    WriteFile(Theirs, "theirs");
    struct Case {
        const char* Name;
        bool ExistedBefore; // the user was asked, and agreed, to replace it
        std::function<void()> Plant;
        std::function<void()> Unchanged;
    };
    const Case Cases[] = {
        {"a file", false, [&] { WriteFile(Target, "planted"); }, [&] { EXPECT_EQ(ReadFile(Target), "planted"); }},
        {"a link to a file", false, [&] { fs::create_symlink(Theirs, Target); },
         [&] {
             EXPECT_EQ(fs::read_symlink(Target), Theirs);
             EXPECT_EQ(ReadFile(Theirs), "theirs");
         }},
        {"a dangling link", false, [&] { fs::create_symlink(Dir_.File("nowhere.pdf"), Target); },
         [&] {
             EXPECT_TRUE(fs::is_symlink(Target));
             EXPECT_FALSE(fs::exists(Dir_.File("nowhere.pdf")));
         }},
        {"another file in place of the agreed one", true,
         [&] {
             fs::remove(Target);
             WriteFile(Target, "replaced meanwhile");
         },
         [&] { EXPECT_EQ(ReadFile(Target), "replaced meanwhile"); }},
        {"a link in place of the agreed file", true,
         [&] {
             fs::remove(Target);
             fs::create_symlink(Theirs, Target);
         },
         [&] { EXPECT_EQ(fs::read_symlink(Target), Theirs); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove(Target);
        if (C.ExistedBefore) WriteFile(Target, "agreed to replace");
        Context_.BeforeTargetPlaced = C.Plant;
        const ConversionOutcome Out = RunConversion(Picture(Photo_, Target), Context_);
        EXPECT_EQ(Out.Status, ConversionStatus::Failed);
        EXPECT_EQ(Out.Message, "A file appeared at " + Target +
                                   " during the conversion; it was left as it is and the new PDF was not saved");
        EXPECT_EQ(Prompt_.Asked.size(), C.ExistedBefore ? 1u : 0u);
        Prompt_.Asked.clear();
        C.Unchanged();
        EXPECT_EQ(ReadFile(Theirs), "theirs");
        EXPECT_EQ(PartialFilesIn(Dir_), std::vector<std::string>{});
        EXPECT_TRUE(WorkFolderGone());
    }

    // The agreed file gone meanwhile: the name is free, and the PDF takes it.
    fs::remove(Target);
    WriteFile(Target, "agreed to replace");
    Context_.BeforeTargetPlaced = [&] { fs::remove(Target); };
    EXPECT_EQ(RunConversion(Picture(Photo_, Target), Context_).Status, ConversionStatus::Converted);
    EXPECT_EQ(QpdfProblems(Dir_, Target), "");
}

// The check found the old target removable, but by the time the new PDF is to take
// its place its folder forbids that (marked append-only meanwhile): the kind's own
// sentence with the system's reason, and the old file as it was. (The new PDF's
// temporary file cannot be removed from such a folder either; the next run in it
// sweeps it away.)
TEST_F(ConversionJobTest, ATargetThatBecameUnremovableIsKeptAndReportedInTheKindsWords) {
    const std::string Kept = Dir_.File("kept");
    fs::create_directory(Kept);
    ConversionRequest Report = Word(RunningWordChoice::Leave);
    Report.Target = Kept + "/report.pdf";
    struct Case {
        ConversionRequest Request;
        std::string Says; // after the path
    };
    const Case Cases[] = {
        {Picture(Photo_, Kept + "/photo.pdf"),
         "Document file already exists, cannot be removed! (Operation not permitted)"},
        {Report, " Document file already exists, cannot be removed: Operation not permitted"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Request.Target);
        WriteFile(C.Request.Target, "old");
        std::unique_ptr<RemovalFlagMark> Mark;
        Context_.BeforeTargetPlaced = [&] { Mark = std::make_unique<RemovalFlagMark>(Kept, FS_APPEND_FL); };
        const ConversionOutcome Out = RunConversion(C.Request, Context_);
        ASSERT_TRUE(Mark);
        if (!Mark->Held()) GTEST_SKIP() << Mark->Reason();
        Mark->Release();
        EXPECT_EQ(Out.Status, ConversionStatus::Failed);
        EXPECT_EQ(Out.Message, C.Request.Target + C.Says);
        EXPECT_EQ(ReadFile(C.Request.Target), "old");
        EXPECT_TRUE(WorkFolderGone());
        for (const auto& Entry : fs::directory_iterator(Kept))
            if (Entry.path() != C.Request.Target) fs::remove(Entry.path());
    }
}

// Names of 243 to 255 bytes are legal, though the temporary name beside them would
// not be if it added its 13 bytes to the whole name.
TEST_F(ConversionJobTest, ATargetOfTheLongestLegalNameConverts) {
    const std::string Target = Dir_.File(std::string(251, 'p') + ".pdf");
    const ConversionOutcome Out = RunConversion(Picture(Photo_, Target), Context_);
    EXPECT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
    EXPECT_EQ(QpdfProblems(Dir_, Target), "");
    EXPECT_EQ(PartialFilesIn(Dir_), std::vector<std::string>{});
}

// A run killed while it wrote leaves its partial file; the next run that writes the
// same target removes it, and nothing else.
TEST_F(ConversionJobTest, APartialFileAKilledRunLeftIsSweptByTheNextRun) {
    const std::string Left = Dir_.File(".photo.pdf.K1ll3d.part"), Other = Dir_.File(".other.pdf.K1ll3d.part");
    for (const std::string& Name : {Left, Other}) {
        WriteFile(Name, "%PDF-1.3 half");
        fs::last_write_time(Name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    EXPECT_EQ(RunConversion(Picture(Photo_, Dir_.File("photo.pdf")), Context_).Status, ConversionStatus::Converted);
    EXPECT_FALSE(fs::exists(Left));
    EXPECT_TRUE(fs::exists(Other));
}

} // namespace
} // namespace vellora::test
