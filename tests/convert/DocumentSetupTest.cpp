#include "convert/DocumentSetup.h"

#include "StandInXdgOpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vellora;

namespace {

TEST(DocumentSetup, PictureAndWordSetUpsDifferOnlyInAuthorAndOpening) {
    const fs::path dir = fs::temp_directory_path() / ("vellora-setup-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ConversionContext context;
    context.DocumentAuthor = "Ann Example";
    context.OpenAfterConversion = true;

    TPDFDocument picture;
    PrepareDocument(picture, (dir / "picture.pdf").string(), context);
    TPDFDocument word;
    TPDFDocument untouched;
    PrepareWordDocument(word, (dir / "word.pdf").string());

    EXPECT_EQ(picture.FileName(), (dir / "picture.pdf").string());
    EXPECT_TRUE(picture.AutoLaunch());
    EXPECT_EQ(picture.DocumentInfo().Author(), "Ann Example");
    EXPECT_EQ(word.FileName(), (dir / "word.pdf").string());
    EXPECT_FALSE(word.AutoLaunch());
    EXPECT_EQ(word.DocumentInfo().Author(), untouched.DocumentInfo().Author());
    for (TPDFDocument* d : {&picture, &word}) {
        EXPECT_TRUE(d->Printing());
        EXPECT_EQ(d->Compression(), ctNone);
        EXPECT_EQ(d->PageMode(), pmUseOutlines);
        EXPECT_EQ(d->PageLayout(), plSinglePage);
        EXPECT_EQ(std::count(d->NonEmbeddedFont().begin(), d->NonEmbeddedFont().end(), "Impact"), 1);
        EXPECT_EQ(d->Version(), v13);
        EXPECT_EQ(d->Resolution(), 72);
        d->Abort();
    }
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

// Presentations share this set-up with pictures: a viewer that cannot be started is
// told to the user for both, while the PDF stays.
TEST(DocumentSetup, OpeningTheResultReportsTheShellsFailure) {
    class Told final : public IPrompt {
    public:
        bool ConfirmBox(const std::string&, const std::string&) override { return false; }
        void ShowInformation(const std::string& Text) override { Texts.push_back(Text); }
        std::vector<std::string> Texts;
    } told;
    const fs::path dir = fs::temp_directory_path() / ("vellora-setup-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // xdg-open's exit status 2: the file was not found.
        const test::StandInXdgOpen opener(dir / "bin", "exit 2");
        ConversionContext context;
        context.Prompt = &told;
        context.OpenAfterConversion = true;
        TPDFDocument document;
        const std::string target = (dir / "slides.pdf").string();
        PrepareDocument(document, target, context);
        document.EndDoc();
        EXPECT_EQ(told.Texts, std::vector<std::string>{"Open File " + target + ": ERROR_FILE_NOT_FOUND！"});
        EXPECT_TRUE(fs::exists(target));
    }
    fs::remove_all(dir);
}

TEST(DocumentSetup, FolderThatCannotHoldTheFileFailsAtBeginDoc) {
    TPDFDocument document;
    EXPECT_ANY_THROW(PrepareDocument(document, "/no/such/folder/out.pdf", ConversionContext{}));
    EXPECT_FALSE(document.Printing());
}

} // namespace
