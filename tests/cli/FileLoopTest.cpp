// The command line's frame with a stand-in conversion: options, the per-file loop,
// questions, exit codes and clean-up, independent of any real converter.
#include "cli/FileLoop.h"
#include "cli/CommandLine.h"
#include "convert/InputChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace vellora;
using namespace vellora::cli;

namespace {

std::string ReadFile(const fs::path& P) {
    std::ifstream In(P, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Converts "pictures" whose text is "good" and fails, half-way through writing, on
// anything else; leaves a file in the working folder like a real driver would.
struct Seen {
    std::string WorkFolder, Author;
    bool Open = false;
};

class StandInCommand final : public FileCommand {
public:
    explicit StandInCommand(Seen& Record) : Recorded(Record) {}
    std::string Name() const override { return "stand-in"; }
    std::string Description() const override { return "Stand-in conversion"; }
    std::string SourceDescription() const override { return "Stand-in files"; }
    bool Validate(const std::string& Source, const std::string& Target, IPrompt& Prompt) override {
        return ValidatePictureInput(Source, Target, Prompt);
    }
    void Convert(const std::string& Source, const std::string& Target, ConversionContext& Context) override {
        Recorded.WorkFolder = Context.WorkFolder;
        Recorded.Author = Context.DocumentAuthor;
        Recorded.Open = Context.OpenAfterConversion;
        std::ofstream(Context.WorkFolder + "working.jpg") << "scratch";
        std::ofstream(Target) << "%PDF-half";
        if (ReadFile(Source) != "good") throw std::runtime_error("Bad picture: " + Source);
        std::ofstream(Target) << "%PDF-whole";
    }
    Seen& Recorded;
};

class CommandLineFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-cli-" + std::to_string(::getpid()));
        fs::remove_all(Dir_);
        fs::create_directories(Dir_ / "tmp");
        const char* Old = std::getenv("TMPDIR");
        OldTmp_ = Old ? Old : "";
        HadTmp_ = Old != nullptr;
        ::setenv("TMPDIR", (Dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (HadTmp_)
            ::setenv("TMPDIR", OldTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(Dir_);
    }
    std::string Make(const std::string& Name, const std::string& Text) {
        std::ofstream(Dir_ / Name) << Text;
        return (Dir_ / Name).string();
    }
    int Run(std::vector<std::string> Args) {
        Args.insert(Args.begin(), "vellora-convert");
        std::vector<std::unique_ptr<FileCommand>> Commands;
        Commands.push_back(std::make_unique<StandInCommand>(Seen_));
        Out_.str("");
        Err_.str("");
        return RunCommandLine(Args, std::move(Commands), Out_, Err_);
    }
    fs::path Dir_;
    std::string OldTmp_;
    bool HadTmp_ = false;
    Seen Seen_;
    std::ostringstream Out_, Err_;
};

TEST(DefaultTarget, ChangesOnlyTheFileNamesExtension) {
    const std::pair<const char*, const char*> Cases[] = {
        {"photo.jpg", "photo.pdf"},           {"/a/b/photo.JPEG", "/a/b/photo.pdf"},  {"photo", "photo.pdf"},
        {"/a.dir/photo", "/a.dir/photo.pdf"}, {"archive.tar.jpg", "archive.tar.pdf"}, {"photo.pdf", "photo.pdf"},
    };
    for (const auto& [source, target] : Cases) EXPECT_EQ(DefaultTarget(source), target) << source;
}

TEST_F(CommandLineFrame, ConvertsEachSourceToItsOwnTargetAndSummarises) {
    const auto Good = Make("one.jpg", "good");
    const auto Bad = Make("two.jpg", "bad");
    const auto Missing = (Dir_ / "three.jpg").string();
    EXPECT_EQ(Run({"stand-in", Good, Bad, Missing, "--author", "Ann", "--open"}), 1);

    EXPECT_EQ(ReadFile(Dir_ / "one.pdf"), "%PDF-whole");
    EXPECT_FALSE(fs::exists(Dir_ / "two.pdf")) << "half-written target left behind";
    EXPECT_EQ(Out_.str(), Good + " -> " + (Dir_ / "one.pdf").string() + "\n" +
                              "1 converted, 2 failed, 0 skipped (target exists)\n");
    EXPECT_EQ(Err_.str(), "Bad picture: " + Bad + "\n" + Missing + "Picture file does not exist\n");
    EXPECT_EQ(Seen_.Author, "Ann");
    EXPECT_TRUE(Seen_.Open);
}

TEST_F(CommandLineFrame, WorkingFolderIsPrivatePerUserAndEmptiedAfterwards) {
    const auto Good = Make("one.jpg", "good");
    const auto Bad = Make("two.jpg", "bad");
    EXPECT_EQ(Run({"stand-in", Good, Bad}), 1);
    const auto Expected = (Dir_ / "tmp").string() + "/Paltrigo-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(Seen_.WorkFolder, Expected);
    EXPECT_FALSE(fs::exists(Expected));
    EXPECT_EQ(Seen_.Author, ConversionContext{}.DocumentAuthor);
    EXPECT_FALSE(Seen_.Open);
}

TEST_F(CommandLineFrame, ExistingTargetIsReplacedOnlyWithYes) {
    const auto Good = Make("one.jpg", "good");
    const auto Target = Make("out.pdf", "precious");
    EXPECT_EQ(Run({"stand-in", Good, "-o", Target}), 1);
    EXPECT_EQ(ReadFile(Target), "precious");
    EXPECT_EQ(Out_.str(), "");
    EXPECT_EQ(Err_.str(), Target + " File already exists, is deleted?\nNot done: answer with --yes to allow it.\n");

    EXPECT_EQ(Run({"stand-in", Good, "-o", Target, "--yes"}), 0);
    EXPECT_EQ(ReadFile(Target), "%PDF-whole");
    EXPECT_EQ(Err_.str(), "");
}

TEST_F(CommandLineFrame, SourceIsNeverItsOwnTarget) {
    const auto Source = Make("doc.pdf", "good");
    EXPECT_EQ(Run({"stand-in", Source, "--yes"}), 1);
    EXPECT_EQ(ReadFile(Source), "good");
    EXPECT_EQ(Err_.str(), Source + " is the file to be converted; choose another PDF file\n");
}

TEST_F(CommandLineFrame, UsageErrorsExitWithTwo) {
    const auto Good = Make("one.jpg", "good");
    const std::vector<std::vector<std::string>> Cases = {
        {},
        {"no-such-kind", Good},
        {"stand-in"},
        {"stand-in", Good, "--no-such-option"},
        {"stand-in", Good, Good, "-o", (Dir_ / "x.pdf").string()},
        {"stand-in", Good, "-o"},
    };
    for (const auto& Args : Cases) {
        EXPECT_EQ(Run(Args), 2) << ::testing::PrintToString(Args);
        EXPECT_NE(Err_.str().find("--help"), std::string::npos) << Err_.str();
        EXPECT_FALSE(fs::exists(Dir_ / "one.pdf"));
    }
}

TEST_F(CommandLineFrame, HelpDocumentsSubcommandsAndOptions) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(Out_.str().find("stand-in"), std::string::npos);
    EXPECT_NE(Out_.str().find("Exit status"), std::string::npos);
    EXPECT_EQ(Run({"stand-in", "--help"}), 0);
    for (const char* Option : {"SOURCE", "--output", "--author", "--open", "--yes", "Stand-in files"})
        EXPECT_NE(Out_.str().find(Option), std::string::npos) << Option;
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(Out_.str(), "vellora-convert 2.0.110.310\n");
}

} // namespace
