// The command line's frame with a stand-in conversion: options, the per-file loop,
// questions, exit codes and clean-up, independent of any real converter.
#include "cli/CommandLine.h"
#include "cli/FileLoop.h"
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
    std::ifstream in(P, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Converts "pictures" whose text is "good" and fails, half-way through writing, on
// anything else; leaves a file in the working folder like a real driver would.
struct Seen {
    std::string workFolder, author;
    bool open = false;
};

class StandInCommand final : public FileCommand {
public:
    explicit StandInCommand(Seen& Record) : seen(Record) {}
    std::string Name() const override { return "stand-in"; }
    std::string Description() const override { return "Stand-in conversion"; }
    std::string SourceDescription() const override { return "Stand-in files"; }
    bool Validate(const std::string& Source, const std::string& Target, IPrompt& Prompt) override {
        return ValidatePictureInput(Source, Target, Prompt);
    }
    void Convert(const std::string& Source, const std::string& Target, ConversionContext& Context) override {
        seen.workFolder = Context.WorkFolder;
        seen.author = Context.DocumentAuthor;
        seen.open = Context.OpenAfterConversion;
        std::ofstream(Context.WorkFolder + "working.jpg") << "scratch";
        std::ofstream(Target) << "%PDF-half";
        if (ReadFile(Source) != "good") throw std::runtime_error("Bad picture: " + Source);
        std::ofstream(Target) << "%PDF-whole";
    }
    Seen& seen;
};

class CommandLineFrame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellora-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1); else ::unsetenv("TMPDIR");
        fs::remove_all(dir_);
    }
    std::string Make(const std::string& Name, const std::string& Text) {
        std::ofstream(dir_ / Name) << Text;
        return (dir_ / Name).string();
    }
    int Run(std::vector<std::string> Args) {
        Args.insert(Args.begin(), "vellora-convert");
        std::vector<std::unique_ptr<FileCommand>> commands;
        commands.push_back(std::make_unique<StandInCommand>(seen_));
        out_.str("");
        err_.str("");
        return RunCommandLine(Args, std::move(commands), out_, err_);
    }
    fs::path dir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
    Seen seen_;
    std::ostringstream out_, err_;
};

TEST(DefaultTarget, ChangesOnlyTheFileNamesExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"photo.jpg", "photo.pdf"},         {"/a/b/photo.JPEG", "/a/b/photo.pdf"},
        {"photo", "photo.pdf"},             {"/a.dir/photo", "/a.dir/photo.pdf"},
        {"archive.tar.jpg", "archive.tar.pdf"}, {"photo.pdf", "photo.pdf"},
    };
    for (const auto& [source, target] : cases) EXPECT_EQ(DefaultTarget(source), target) << source;
}

TEST_F(CommandLineFrame, ConvertsEachSourceToItsOwnTargetAndSummarises) {
    const auto good = Make("one.jpg", "good");
    const auto bad = Make("two.jpg", "bad");
    const auto missing = (dir_ / "three.jpg").string();
    EXPECT_EQ(Run({"stand-in", good, bad, missing, "--author", "Ann", "--open"}), 1);

    EXPECT_EQ(ReadFile(dir_ / "one.pdf"), "%PDF-whole");
    EXPECT_FALSE(fs::exists(dir_ / "two.pdf")) << "half-written target left behind";
    EXPECT_EQ(out_.str(), good + " -> " + (dir_ / "one.pdf").string() + "\n" +
                              "1 converted, 2 failed, 0 skipped (target exists)\n");
    EXPECT_EQ(err_.str(), "Bad picture: " + bad + "\n" + missing + "Picture file does not exist\n");
    EXPECT_EQ(seen_.author, "Ann");
    EXPECT_TRUE(seen_.open);
}

TEST_F(CommandLineFrame, WorkingFolderIsPrivatePerUserAndEmptiedAfterwards) {
    const auto good = Make("one.jpg", "good");
    const auto bad = Make("two.jpg", "bad");
    EXPECT_EQ(Run({"stand-in", good, bad}), 1);
    const auto expected = (dir_ / "tmp").string() + "/Paltrigo-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(seen_.workFolder, expected);
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(seen_.author, ConversionContext{}.DocumentAuthor);
    EXPECT_FALSE(seen_.open);
}

TEST_F(CommandLineFrame, ExistingTargetIsReplacedOnlyWithYes) {
    const auto good = Make("one.jpg", "good");
    const auto target = Make("out.pdf", "precious");
    EXPECT_EQ(Run({"stand-in", good, "-o", target}), 1);
    EXPECT_EQ(ReadFile(target), "precious");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), target + " File already exists, is deleted?\nNot done: answer with --yes to allow it.\n");

    EXPECT_EQ(Run({"stand-in", good, "-o", target, "--yes"}), 0);
    EXPECT_EQ(ReadFile(target), "%PDF-whole");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(CommandLineFrame, SourceIsNeverItsOwnTarget) {
    const auto source = Make("doc.pdf", "good");
    EXPECT_EQ(Run({"stand-in", source, "--yes"}), 1);
    EXPECT_EQ(ReadFile(source), "good");
    EXPECT_EQ(err_.str(), source + " is the file to be converted; choose another PDF file\n");
}

TEST_F(CommandLineFrame, UsageErrorsExitWithTwo) {
    const auto good = Make("one.jpg", "good");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"no-such-kind", good},
        {"stand-in"},
        {"stand-in", good, "--no-such-option"},
        {"stand-in", good, good, "-o", (dir_ / "x.pdf").string()},
        {"stand-in", good, "-o"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), 2) << ::testing::PrintToString(args);
        EXPECT_NE(err_.str().find("--help"), std::string::npos) << err_.str();
        EXPECT_FALSE(fs::exists(dir_ / "one.pdf"));
    }
}

TEST_F(CommandLineFrame, HelpDocumentsSubcommandsAndOptions) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("stand-in"), std::string::npos);
    EXPECT_NE(out_.str().find("Exit status"), std::string::npos);
    EXPECT_EQ(Run({"stand-in", "--help"}), 0);
    for (const char* option : {"SOURCE", "--output", "--author", "--open", "--yes", "Stand-in files"})
        EXPECT_NE(out_.str().find(option), std::string::npos) << option;
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(out_.str(), "vellora-convert 2.0.110.310\n");
}

} // namespace
