#include "convert/InputChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace vellora;

namespace {

class RecordingPrompt final : public IPrompt {
public:
    explicit RecordingPrompt(bool Answer) : answer(Answer) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override {
        text = Text;
        caption = Caption;
        ++asked;
        return answer;
    }
    void ShowInformation(const std::string&) override {}
    bool answer;
    int asked = 0;
    std::string text, caption;
};

using Check = std::function<bool(const std::string&, const std::string&, IPrompt&)>;

struct Kind {
    const char* name;
    Check check;
    const char* emptySource;
    const char* missingSource; // after the path
    const char* emptyTarget;
    const char* question;      // after the path
};

const Kind kKinds[] = {
    {"word", ValidateWordInput, "Word doc file can't for empty", " Document file does not exist",
     "pdfFiles can't for empty", "File already exists, is deleted?"},
    {"ppt", ValidatePPTInput, "PPT Files can't for empty", " Document file does not exist",
     "pdf Files can't for empty", "File already exists, Is deleted?"},
    {"picture", ValidatePictureInput, "Picture files can't for empty", "Picture file does not exist",
     "pdfFiles can't for empty", " File already exists, is deleted?"},
};

class InputChecks : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellora-checks-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        source_ = (dir_ / "in.src").string();
        target_ = (dir_ / "out.pdf").string();
        std::ofstream(source_) << "x";
    }
    void TearDown() override {
        fs::remove_all(dir_);
    }
    static std::string MessageOf(const std::function<void()>& Fn) {
        try {
            Fn();
        } catch (const EInputError& e) {
            return e.what();
        }
        return "(no error)";
    }
    fs::path dir_;
    std::string source_, target_;
};

TEST_F(InputChecks, MessagesWordForWordInTheirOrder) {
    for (const auto& k : kKinds) {
        RecordingPrompt prompt(true);
        EXPECT_EQ(MessageOf([&] { k.check("", "", prompt); }), k.emptySource) << k.name;
        const std::string missing = (dir_ / "missing.src").string();
        EXPECT_EQ(MessageOf([&] { k.check(missing, "", prompt); }), missing + k.missingSource) << k.name;
        EXPECT_EQ(MessageOf([&] { k.check(dir_.string(), target_, prompt); }),
                  dir_.string() + k.missingSource) << k.name << ": a folder is not a file";
        EXPECT_EQ(MessageOf([&] { k.check(source_, "", prompt); }), k.emptyTarget) << k.name;
        EXPECT_EQ(prompt.asked, 0);
        // Texts are used as typed: a blank is not empty.
        EXPECT_EQ(MessageOf([&] { k.check(" ", target_, prompt); }), std::string(" ") + k.missingSource) << k.name;
    }
}

TEST_F(InputChecks, NewTargetPassesWithoutAQuestion) {
    for (const auto& k : kKinds) {
        RecordingPrompt prompt(false);
        EXPECT_TRUE(k.check(source_, target_, prompt)) << k.name;
        EXPECT_EQ(prompt.asked, 0);
    }
}

TEST_F(InputChecks, ExistingTargetAsksAndIsDeletedOnlyOnOK) {
    for (const auto& k : kKinds) {
        std::ofstream(target_) << "old";
        RecordingPrompt cancel(false);
        EXPECT_FALSE(k.check(source_, target_, cancel)) << k.name;
        EXPECT_EQ(cancel.text, target_ + k.question);
        EXPECT_EQ(cancel.caption, cancel.text);
        EXPECT_TRUE(fs::exists(target_));

        RecordingPrompt ok(true);
        EXPECT_TRUE(k.check(source_, target_, ok)) << k.name;
        EXPECT_FALSE(fs::exists(target_));
    }
}

TEST_F(InputChecks, TargetThatCannotBeRemovedIsReported) {
    // No one, not even root, may remove a file of /proc.
    const std::string target = "/proc/version";
    const std::pair<Check, std::string> cases[] = {
        {ValidateWordInput, " Document file already exists, cannot be removed"},
        {ValidatePPTInput, " Document file already exists, cannot be removed"},
        {ValidatePictureInput, "Document file already exists, cannot be removed!"},
    };
    for (const auto& [check, suffix] : cases) {
        RecordingPrompt ok(true);
        EXPECT_EQ(MessageOf([&] { check(source_, target, ok); }), target + suffix);
        EXPECT_EQ(ok.asked, 1);
    }
}

TEST_F(InputChecks, TargetThatIsTheSourceIsRefusedBeforeTheQuestion) {
    const std::string link = (dir_ / "link.pdf").string();
    fs::create_symlink(source_, link);
    for (const auto& k : kKinds) {
        for (const auto& target : {source_, link}) {
            RecordingPrompt ok(true);
            EXPECT_EQ(MessageOf([&] { k.check(source_, target, ok); }),
                      target + " is the file to be converted; choose another PDF file") << k.name;
            EXPECT_EQ(ok.asked, 0);
            EXPECT_TRUE(fs::exists(source_));
        }
    }
}

} // namespace
