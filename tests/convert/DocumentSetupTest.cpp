// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/DocumentSetup.h"

#include "StandInXdgOpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "support/PdfTestSupport.h"
#include "support/Recorders.h"

namespace fs = std::filesystem;
using namespace vellora;

namespace {

// Checks how a document is made ready for a conversion and what happens once it ends.
// PrepareDocument sets the file name, author and opening flag from the options and begins the
// document, PrepareWordDocument does so without options, and EndDoc writes the PDF and has it
// opened if asked. A failure to open comes back as a text on the context's prompt. Tests that
// write files use a folder named after the process id and remove it as their last step.
TEST(DocumentSetup, PictureAndWordSetUpsDifferOnlyInAuthorAndOpening) {
    const fs::path Dir = fs::temp_directory_path() / ("vellora-setup-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    ConversionOptions Options;
    Options.DocumentAuthor = "Ann Example";
    Options.OpenAfterConversion = true;

    TPDFDocument Picture;
    PrepareDocument(Picture, (Dir / "picture.pdf").string(), Options);
    TPDFDocument Word;
    // A document that no set-up has touched supplies the default author, so the comparison below
    // holds whatever that default is.
    TPDFDocument Untouched;
    PrepareWordDocument(Word, (Dir / "word.pdf").string());

    EXPECT_EQ(Picture.FileName(), (Dir / "picture.pdf").string());
    EXPECT_TRUE(Picture.AutoLaunch());
    EXPECT_EQ(Picture.DocumentInfo().Author(), "Ann Example");
    EXPECT_EQ(Word.FileName(), (Dir / "word.pdf").string());
    EXPECT_FALSE(Word.AutoLaunch());
    EXPECT_EQ(Word.DocumentInfo().Author(), Untouched.DocumentInfo().Author());
    for (TPDFDocument* D : {&Picture, &Word}) {
        EXPECT_TRUE(D->Printing());
        EXPECT_EQ(D->Compression(), ctNone);
        EXPECT_EQ(D->PageMode(), pmUseOutlines);
        EXPECT_EQ(D->PageLayout(), plSinglePage);
        // Exactly one entry: a set-up that added the font twice would fail here as surely as one
        // that left it out.
        EXPECT_EQ(std::count(D->NonEmbeddedFont().begin(), D->NonEmbeddedFont().end(), "Impact"), 1);
        EXPECT_EQ(D->Version(), v13);
        EXPECT_EQ(D->Resolution(), 72);
        // Both documents are still printing at this point. Aborting them first lets the check on
        // the folder show that an abandoned document leaves no file behind.
        D->Abort();
    }
    EXPECT_TRUE(fs::is_empty(Dir));
    fs::remove_all(Dir);
}

// Presentations share this set-up with pictures: a viewer that cannot be started is
// told to the user for both, while the PDF stays.
TEST(DocumentSetup, OpeningTheResultReportsTheShellsFailure) {
    class Told final : public IPrompt {
    public:
        bool ConfirmBox(const std::string&, const std::string&) override { return false; }
        void ShowInformation(const std::string& Text) override { Texts.push_back(Text); }
        std::vector<std::string> Texts;
    } Told;
    const fs::path Dir = fs::temp_directory_path() / ("vellora-setup-open-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    {
        // xdg-open's exit status 2: the file was not found.
        const test::StandInXdgOpen Opener(Dir / "bin", "exit 2");
        ConversionContext Context;
        Context.Prompt = &Told;
        ConversionOptions Options;
        Options.OpenAfterConversion = true;
        const auto Document = NewConversionDocument(Context);
        const std::string Target = (Dir / "slides.pdf").string();
        PrepareDocument(*Document, Target, Options);
        Document->EndDoc();
        EXPECT_EQ(Told.Texts, std::vector<std::string>{"Open File " + Target + ": ERROR_FILE_NOT_FOUND！"});
        EXPECT_TRUE(fs::exists(Target));
    }
    fs::remove_all(Dir);
}

// The context's clock dates the document and its opener is asked to open it; what
// the opener answers is told as the shell's would be.
TEST(DocumentSetup, TheContextsClockAndOpenerServeTheDocument) {
    const fs::path Dir = fs::temp_directory_path() / ("vellora-setup-seams-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    test::RecordingPrompt Told;
    std::vector<std::string> Asked;
    ConversionContext Context;
    Context.Prompt = &Told;
    // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 stand for December 1999.
    Context.Clock = [] {
        std::tm Time{};
        Time.tm_year = 1999 - 1900;
        Time.tm_mon = 11;
        Time.tm_mday = 31;
        return FromBrokenDown(Time, 0);
    };
    Context.Opener = [&Asked](const std::string& FileName, const std::string& Verb) {
        Asked.push_back(Verb + " " + FileName);
        return 2; // the file was not found
    };
    ConversionOptions Options;
    Options.OpenAfterConversion = true;
    const std::string Target = (Dir / "dated.pdf").string();
    {
        const auto Document = NewConversionDocument(Context);
        PrepareDocument(*Document, Target, Options);
        Document->EndDoc();
    }
    EXPECT_EQ(Asked, std::vector<std::string>{"open " + Target});
    EXPECT_EQ(Told.Told, std::vector<std::string>{"Open File " + Target + ": ERROR_FILE_NOT_FOUND！"});
    // Only the day is compared; the time and zone that may follow it in a PDF date are left open.
    EXPECT_NE(test::ReadFile(Target).find("/CreationDate (D:19991231"), std::string::npos);
    fs::remove_all(Dir);
}

// PrepareDocument begins the document itself, so a missing folder shows up there and not at
// EndDoc. After the throw the document must not count as printing.
TEST(DocumentSetup, FolderThatCannotHoldTheFileFailsAtBeginDoc) {
    TPDFDocument Document;
    EXPECT_ANY_THROW(PrepareDocument(Document, "/no/such/folder/out.pdf", ConversionOptions{}));
    EXPECT_FALSE(Document.Printing());
}

} // namespace
