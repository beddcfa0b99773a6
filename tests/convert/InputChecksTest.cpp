// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/InputChecks.h"

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/ImmutableFile.h"

namespace fs = std::filesystem;
using namespace vellora;
using vellora::test::RemovalFlagMark;

namespace {

// Runs the Word, PPT and picture input checks through the same cases, with a prompt that gives a
// fixed answer and keeps what it was asked. Bad input ends in an EInputError whose text is
// compared; a declined question gives false, an accepted or unneeded one true. The source is
// judged before the target and the question comes after both, so the count of questions shows how
// far a check got. Tables hold each kind's wording, and every test loops over one of them.
class RecordingPrompt final : public IPrompt {
public:
    explicit RecordingPrompt(bool Answer) : Reply(Answer) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override {
        LastText = Text;
        LastCaption = Caption;
        ++Asked;
        return Reply;
    }
    void ShowInformation(const std::string&) override {}
    bool Reply;
    int Asked = 0;
    std::string LastText, LastCaption;
};

using Check = std::function<bool(const std::string&, const std::string&, IPrompt&)>;

// Some texts are the whole message, others only what follows the path, as marked; a test that
// compares the latter has to put the path in front itself.
struct Kind {
    const char* Name;
    Check Run;
    const char* EmptySource;
    const char* MissingSource; // after the path
    const char* EmptyTarget;
    const char* Question; // after the path
};

// The blanks are part of the wording and differ by kind: a missing in.src gives "in.src Document
// file does not exist" for Word but "in.srcPicture file does not exist" for a picture. Only the
// picture's question starts with a blank.
const Kind Kinds[] = {
    {"word", ValidateWordInput, "Word doc file can't for empty", " Document file does not exist",
     "pdfFiles can't for empty", "File already exists, is deleted?"},
    {"ppt", ValidatePPTInput, "PPT Files can't for empty", " Document file does not exist", "pdf Files can't for empty",
     "File already exists, Is deleted?"},
    {"picture", ValidatePictureInput, "Picture files can't for empty", "Picture file does not exist",
     "pdfFiles can't for empty", " File already exists, is deleted?"},
};

class InputChecks : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-checks-" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
        Source_ = (Dir_ / "in.src").string();
        Target_ = (Dir_ / "out.pdf").string();
        std::ofstream(Source_) << "x";
    }
    void TearDown() override { fs::remove_all(Dir_); }
    // A check's result is dropped, so true and false both read as "(no error)". An exception of
    // another type is not caught here and fails the test.
    static std::string MessageOf(const std::function<void()>& Fn) {
        try {
            Fn();
        } catch (const EInputError& E) {
            return E.what();
        }
        return "(no error)";
    }
    fs::path Dir_;
    std::string Source_, Target_;
};

TEST_F(InputChecks, MessagesWordForWordInTheirOrder) {
    for (const auto& K : Kinds) {
        RecordingPrompt Prompt(true);
        // Both texts are empty and the source's message wins; the next calls repair one thing at a
        // time to show the rest of the order.
        EXPECT_EQ(MessageOf([&] { K.Run("", "", Prompt); }), K.EmptySource) << K.Name;
        const std::string Missing = (Dir_ / "missing.src").string();
        EXPECT_EQ(MessageOf([&] { K.Run(Missing, "", Prompt); }), Missing + K.MissingSource) << K.Name;
        EXPECT_EQ(MessageOf([&] { K.Run(Dir_.string(), Target_, Prompt); }), Dir_.string() + K.MissingSource)
            << K.Name << ": a folder is not a file";
        EXPECT_EQ(MessageOf([&] { K.Run(Source_, "", Prompt); }), K.EmptyTarget) << K.Name;
        EXPECT_EQ(Prompt.Asked, 0);
        // Texts are used as Typed: a blank is not empty.
        EXPECT_EQ(MessageOf([&] { K.Run(" ", Target_, Prompt); }), std::string(" ") + K.MissingSource) << K.Name;
    }
}

TEST_F(InputChecks, NewTargetPassesWithoutAQuestion) {
    for (const auto& K : Kinds) {
        // The prompt would decline, so a needless question would show in the result as well as in
        // the count.
        RecordingPrompt Prompt(false);
        EXPECT_TRUE(K.Run(Source_, Target_, Prompt)) << K.Name;
        EXPECT_EQ(Prompt.Asked, 0);
    }
}

// The question is asked, but the old file stays: it goes only when the new PDF takes
// its place.
TEST_F(InputChecks, ExistingTargetAsksAndIsKeptUntilReplaced) {
    for (const auto& K : Kinds) {
        std::ofstream(Target_) << "old";
        RecordingPrompt Cancel(false);
        EXPECT_FALSE(K.Run(Source_, Target_, Cancel)) << K.Name;
        EXPECT_EQ(Cancel.LastText, Target_ + K.Question);
        EXPECT_EQ(Cancel.LastCaption, Cancel.LastText);

        RecordingPrompt Ok(true);
        EXPECT_TRUE(K.Run(Source_, Target_, Ok)) << K.Name;
        std::ifstream In(Target_);
        std::string Kept;
        In >> Kept;
        EXPECT_EQ(Kept, "old");
        // in.src and out.pdf make two; a file made to try out the folder would be a third.
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()), 2) << "probe left behind";
    }
}

// Sources are looked at without being opened, and what is not a regular file is
// refused on either side; such a target is never asked about nor removed.
TEST_F(InputChecks, OnlyRegularFilesAreConvertedOrReplaced) {
    // Opening a pipe for reading waits for a writer, so a check that opened its source would hang
    // here instead of failing.
    const std::string Fifo = (Dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const std::string Folder = (Dir_ / "folder.pdf").string();
    fs::create_directory(Folder);
    struct Case {
        std::string Source, Target, Says;
    };
    const Case Cases[] = {
        {Fifo, Target_, Fifo + " is not a file that can be converted (it is a pipe, a device or a socket)"},
        {Source_, Fifo, Fifo + " is not a regular file (it is a pipe, a device or a socket); choose another PDF file"},
        {Source_, "/dev/null",
         "/dev/null is not a regular file (it is a pipe, a device or a socket); choose another PDF file"},
        {Source_, Folder, Folder + " is a folder; choose a name for the PDF file"},
    };
    for (const auto& K : Kinds) {
        for (const Case& C : Cases) {
            // Consent is ready, yet it must not be asked for: a yes cannot make a pipe, device or
            // folder replaceable.
            RecordingPrompt Ok(true);
            EXPECT_EQ(MessageOf([&] { K.Run(C.Source, C.Target, Ok); }), C.Says) << K.Name;
            EXPECT_EQ(Ok.Asked, 0);
        }
    }
    EXPECT_TRUE(fs::is_fifo(Fifo));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_directory(Folder));
}

// The kind's sentence about a target that cannot be removed, and how the reason
// follows it.
struct CannotRemoveWording {
    Check Run;
    const char* Sentence; // after the path
    const char* Before;   // the reason's lead-in
    const char* After;
};

// With a reason R, Word and PPT end in "removed: R" and pictures in "removed! (R)".
const CannotRemoveWording CannotRemoveKinds[] = {
    {ValidateWordInput, " Document file already exists, cannot be removed", ": ", ""},
    {ValidatePPTInput, " Document file already exists, cannot be removed", ": ", ""},
    {ValidatePictureInput, "Document file already exists, cannot be removed!", " (", ")"},
};

TEST_F(InputChecks, TargetThatCannotBeRemovedIsReportedWithTheReason) {
    // No one, not even root, may put a file in /proc; the reason is the kernel's.
    const std::string InProc = "/proc/version";
    for (const auto& K : CannotRemoveKinds) {
        RecordingPrompt Ok(true);
        const std::string Said = MessageOf([&] { K.Run(Source_, InProc, Ok); });
        const std::string Lead = InProc + K.Sentence + K.Before;
        EXPECT_EQ(Said.substr(0, Lead.size()), Lead);
        // The kernel's wording is not fixed here, only that some text stands between the lead-in
        // and the ending.
        EXPECT_GT(Said.size(), Lead.size() + std::string(K.After).size()) << Said;
        EXPECT_EQ(Ok.Asked, 1);
    }

    // A file, or the folder holding it, marked so that its names stay.
    const fs::path Folder = Dir_ / "kept";
    fs::create_directory(Folder);
    const std::string InFolder = (Folder / "out.pdf").string();
    // Marked carries the flag and Target is what the check is given; they differ when the folder
    // is what protects the file.
    struct Obstacle {
        const char* Name;
        std::string Marked, Target;
        int Flag;
    };
    const Obstacle Obstacles[] = {
        {"an immutable file", Target_, Target_, FS_IMMUTABLE_FL},
        {"an append-only file", Target_, Target_, FS_APPEND_FL},
        {"a file in an immutable folder", Folder.string(), InFolder, FS_IMMUTABLE_FL},
        {"a file in an append-only folder", Folder.string(), InFolder, FS_APPEND_FL},
    };
    for (const Obstacle& O : Obstacles) {
        SCOPED_TRACE(O.Name);
        // The old file has to be written before the mark is set: an immutable folder takes no new
        // file, and a marked file cannot be truncated.
        std::ofstream(O.Target) << "old";
        RemovalFlagMark Mark(O.Marked, O.Flag);
        // Leaves the whole test, not just this round, so the link case below is reached only where
        // the marks can be set.
        if (!Mark.Held()) GTEST_SKIP() << Mark.Reason();
        for (const auto& K : CannotRemoveKinds) {
            RecordingPrompt Ok(true);
            EXPECT_EQ(MessageOf([&] { K.Run(Source_, O.Target, Ok); }),
                      O.Target + K.Sentence + K.Before + "Operation not permitted" + K.After);
            EXPECT_EQ(Ok.Asked, 1);
        }
        Mark.Release();
        std::ifstream In(O.Target);
        std::string Kept;
        In >> Kept;
        EXPECT_EQ(Kept, "old");
        // The first two rounds leave this folder empty, so 0 is expected; from the third on it
        // holds out.pdf, so 1.
        EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), fs::exists(InFolder) ? 1 : 0)
            << "probe left behind";
    }

    // A link is replaced itself: what the file it points to forbids does not matter.
    const std::string Link = (Dir_ / "link.pdf").string();
    // Dir_ itself carries no mark, so the link's name can be replaced even while the file behind
    // it is immutable.
    fs::create_symlink(Target_, Link);
    RemovalFlagMark Mark(Target_, FS_IMMUTABLE_FL);
    ASSERT_TRUE(Mark.Held()) << Mark.Reason();
    for (const auto& K : CannotRemoveKinds) {
        RecordingPrompt Ok(true);
        EXPECT_EQ(MessageOf([&] { K.Run(Source_, Link, Ok); }), "(no error)");
    }
}

TEST_F(InputChecks, TargetThatIsTheSourceIsRefusedBeforeTheQuestion) {
    const std::string Link = (Dir_ / "link.pdf").string();
    fs::create_symlink(Source_, Link);
    for (const auto& K : Kinds) {
        // The link has another name but leads to the source, so comparing path texts would miss
        // it. This differs from a link to some other file, which may simply be replaced.
        for (const auto& Target : {Source_, Link}) {
            RecordingPrompt Ok(true);
            EXPECT_EQ(MessageOf([&] { K.Run(Source_, Target, Ok); }),
                      Target + " is the file to be converted; choose another PDF file")
                << K.Name;
            EXPECT_EQ(Ok.Asked, 0);
            EXPECT_TRUE(fs::exists(Source_));
        }
    }
}

} // namespace
