// SPDX-License-Identifier: GPL-3.0-or-later
// The batch report: JSON strings for any bytes, one whole line per source, and an
// existing file appended to only when it is a report.
#include "cli/BatchReport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

using namespace std::string_literals;

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8) {
    const std::pair<std::string, std::string> Cases[] = {
        {"", R"("")"},
        {"photo.jpg", R"("photo.jpg")"},
        {"say \"hi\"\\now", R"("say \"hi\"\\now")"},
        {"a\nb\rc\td\be\ff", R"("a\nb\rc\td\be\ff")"},
        {"\x01\x1f\x7f"s + "\0"s, R"("\u0001\u001f\u007f\u0000")"},
        {"caf\xc3\xa9 \xe6\x9c\xba \xf0\x9f\x93\x84", "\"caf\xc3\xa9 \xe6\x9c\xba \xf0\x9f\x93\x84\""},
        // C1 controls in their UTF-8 form.
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0085\\u009f\xc2\xa0\""},
        // Bytes that are not UTF-8: each one as U+DC00 plus the byte.
        {"caf\xe9.jpg", R"("caf\udce9.jpg")"},
        {"\xff\xfe", R"("\udcff\udcfe")"},
        {"\xc3", R"("\udcc3")"},                               // cut short
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                     // overlong '/'
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},           // a surrogate's own encoding
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"}, // past U+10FFFF
        {"\xe6\x9c"
         "a",
         R"("\udce6\udc9ca")"}, // a character broken off
    };
    for (const auto& [Text, Json] : Cases) EXPECT_EQ(cli::JsonString(Text), Json) << Json;
}

// Milliseconds rounded; the numbers never take the locale's decimal sign.
TEST(ReportLine, HoldsEveryFieldInOrder) {
    const std::pair<cli::ReportEntry, std::string> Cases[] = {
        {{"a b.jpg", "a b.pdf", "converted", "", 1, 0.1234},
         R"({"source":"a b.jpg","target":"a b.pdf","status":"converted","message":"","pages":1,"seconds":0.123})"},
        {{"x.doc", "x.pdf", "failed", "x.doc is damaged", 0, 12.0006},
         R"({"source":"x.doc","target":"x.pdf","status":"failed","message":"x.doc is damaged","pages":0,"seconds":12.001})"},
        {{"y.ppt", "y.pdf", "skipped", "up", 0, 0.9996},
         R"({"source":"y.ppt","target":"y.pdf","status":"skipped","message":"up","pages":0,"seconds":1.000})"},
        {{"z.jpg", "z.pdf", "declined", "", 0, 65.04},
         R"({"source":"z.jpg","target":"z.pdf","status":"declined","message":"","pages":0,"seconds":65.040})"},
    };
    for (const auto& [Entry, Line] : Cases) EXPECT_EQ(cli::ReportLine(Entry), Line + "\n");
}

class BatchReportFile : public ::testing::Test {
protected:
    cli::ReportEntry Entry(const std::string& Source) { return {Source, Source + ".pdf", "converted", "", 2, 0.5}; }
    TempDir Dir_;
    const std::string Path_ = Dir_.File("report.jsonl");
};

TEST_F(BatchReportFile, CreatesThenAppendsSoARestartedRunAddsToIt) {
    {
        cli::BatchReport Report(Path_);
        EXPECT_EQ(Report.Add(Entry("a")), "");
        // Each line is in the file as soon as it is added: a killed run leaves it.
        EXPECT_EQ(ReadFile(Path_), cli::ReportLine(Entry("a")));
    }
    cli::BatchReport Again(Path_);
    EXPECT_EQ(Again.Add(Entry("b")), "");
    EXPECT_EQ(ReadFile(Path_), cli::ReportLine(Entry("a")) + cli::ReportLine(Entry("b")));
}

TEST_F(BatchReportFile, ALineCutShortStaysOnItsOwn) {
    const std::string Cut = R"({"source":"a","tar)";
    WriteFile(Path_, Cut);
    cli::BatchReport Report(Path_);
    Report.Add(Entry("b"));
    EXPECT_EQ(ReadFile(Path_), Cut + "\n" + cli::ReportLine(Entry("b")));
}

TEST_F(BatchReportFile, RefusesAFileThatIsNoReportAndLeavesItAlone) {
    for (const std::string& Content : {"\xff\xd8\xff\xe0 a photo"s, "notes\n"s, "{\"sour"s}) {
        WriteFile(Path_, Content);
        try {
            cli::BatchReport Report(Path_);
            ADD_FAILURE() << "appended to " << Content;
        } catch (const cli::EReportError& E) {
            EXPECT_EQ(E.what(), "The report " + Path_ +
                                    " already holds something that is not a report; choose another file or remove it");
        }
        EXPECT_EQ(ReadFile(Path_), Content);
    }
}

TEST_F(BatchReportFile, NamesTheFileItCannotWrite) {
    const std::string InMissingFolder = Dir_.File("no/such/report.jsonl");
    const std::string ReadOnly = Dir_.File("read-only.jsonl");
    WriteFile(ReadOnly, "");
    ::chmod(ReadOnly.c_str(), 0444);
    std::vector<std::pair<std::string, std::string>> Cases = {
        {InMissingFolder, "The report " + InMissingFolder + " cannot be written: No such file or directory"},
        {Dir_.Path().string(), "The report " + Dir_.Path().string() + " cannot be written: Is a directory"},
    };
    if (::geteuid() != 0) // root writes a read-only file all the same
        Cases.push_back({ReadOnly, "The report " + ReadOnly + " cannot be written: Permission denied"});
    for (const auto& [Path, Message] : Cases) {
        try {
            cli::BatchReport Report(Path);
            ADD_FAILURE() << Path << " was opened";
        } catch (const cli::EReportError& E) {
            EXPECT_EQ(E.what(), Message);
        }
    }
}

TEST_F(BatchReportFile, SaysOnceWhenTheDiskRefusesALine) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    cli::BatchReport Report("/dev/full");
    EXPECT_EQ(Report.Add(Entry("a")), "The report /dev/full could not be written further: No space left on device");
    EXPECT_TRUE(Report.Failed());
    EXPECT_EQ(Report.Add(Entry("b")), "");
}

} // namespace
} // namespace vellora::test
