// SPDX-License-Identifier: GPL-3.0-or-later
// Documents from the wild, written by other programs over the years: each
// converts, or fails with a message that says why. They are read in place, from
// the shared samples beside the repository, when that folder is there.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "convert/ConversionJob.h"
#include "convert/SourceKindTable.h"
#include "pdf/Md5.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

const std::string Samples = VELLORA_SOURCE_DIR "/../shared/samples/real-documents/";

class AlwaysYes final : public IPrompt {
public:
    bool ConfirmBox(const std::string&, const std::string&) override { return true; }
    void ShowInformation(const std::string&) override {}
};

int PdfPages(const TempDir& Dir, const std::string& Pdf) {
    const std::string Info = Dir.File("pdfinfo.txt");
    if (RunProgram({"pdfinfo", Pdf}, Info) != 0) return -1;
    const std::string Text = ReadFile(Info);
    const auto At = Text.find("Pages:");
    return At == std::string::npos ? -1 : std::atoi(Text.c_str() + At + 6);
}

// What each known sample gives: the pages of its PDF (one slide a page for
// presentations), or 0 with the start of the message when it must fail.
struct Expected {
    int Pages;
    std::string Says;
};

const std::map<std::string, Expected> Known = {
    // As many pages as the office's own export has: a blank page the layout
    // inserts after a landscape page is left out, endnotes get their page.
    {"53379.doc", {29, ""}},
    {"endnotes.docx", {2, ""}},
    {"MarkAuthorsTable.doc", {10, ""}},
    {"chart-picture-bg.pptx", {1, ""}},
    {"footnote.doc", {1, ""}}, // a comment
    {"test-fields.doc", {1, ""}},
    {"Word6.doc", {1, ""}},
    {"Word95.doc", {1, ""}},
    {"word2.doc", {4, ""}},
    {"PPT95.ppt", {42, ""}},
    {"PasswordProtected.doc", {0, " is password-protected"}},
};

TEST(RealDocumentsTest, EachConvertsOrSaysWhyNot) {
    if (!fs::is_directory(Samples)) GTEST_SKIP() << "no samples at " << Samples;
    TempDir Dir;
    const auto Office = StartTestOffice(Dir.File("office") + "/");
    AlwaysYes Prompt;
    ConversionContext Context;
    Context.WorkFolder = Dir.File("work") + "/";
    Context.Prompt = &Prompt;
    Context.Office = Office.get();
    int Seen = 0;
    for (const auto& Entry : fs::directory_iterator(Samples)) {
        const std::string Name = Entry.path().filename().string();
        if (Name == "README.md" || !Entry.is_regular_file()) continue;
        SCOPED_TRACE(Name);
        ++Seen;
        const std::string Source = Entry.path().string();
        const std::string Before = MD5String(ReadFile(Source));
        ConversionRequest Request;
        // Each sample converts as the kind its extension names.
        const SourceKind* Kind = SourceKindForFile(Name);
        Request.Kind = Kind ? Kind->Kind : ConversionKind::WordDocument;
        Request.Options.SlidesPerPage = 1;
        Request.Source = Source;
        Request.Target = Dir.File(Name + ".pdf");
        const ConversionOutcome Out = PerformConversion(Request, Context);
        const auto It = Known.find(Name);
        if (It != Known.end() && It->second.Pages == 0) {
            EXPECT_EQ(Out.Status, ConversionStatus::Failed);
            EXPECT_TRUE(Out.Message.starts_with(Source + It->second.Says)) << Out.Message;
            EXPECT_FALSE(fs::exists(Request.Target));
        } else {
            ASSERT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
            EXPECT_EQ(QpdfProblems(Dir, Request.Target), "");
            if (It != Known.end()) {
                EXPECT_EQ(PdfPages(Dir, Request.Target), It->second.Pages);
            }
        }
        // Read in place: unchanged, and no lock file beside it.
        EXPECT_EQ(MD5String(ReadFile(Source)), Before);
        EXPECT_FALSE(fs::exists(Samples + ".~lock." + Name + "#"));
    }
    EXPECT_GE(Seen, static_cast<int>(Known.size()));
}

} // namespace
} // namespace vellora::test
