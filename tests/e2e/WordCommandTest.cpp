// SPDX-License-Identifier: GPL-3.0-or-later
// `vellora-convert word` as a user runs it: the built program, the real office.
#include <dirent.h>
#include <signal.h>

#include <gtest/gtest.h>

#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// Code stays -1 when the program can't be started, can't be waited for or dies by a signal, so a
// crash never passes for one of the exit statuses 0, 1 and 2 that the tests expect.
struct Outcome {
    int Code = -1;
    std::string Output; // standard output and error together
};

// Runs the program with TMPDIR pointing into Dir, so its working folder and its
// office's private folders are the test's own.
Outcome RunConverter(const TempDir& Dir, std::vector<std::string> Args) {
    Args.insert(Args.begin(), ConverterProgram);
    const std::string Log = Dir.File("run.log");
    std::vector<std::string> Env = ChildEnvironment({"TMPDIR=" + Dir.File("tmp")});
    // The folder must exist before the spawn, because the child gets it as TMPDIR.
    fs::create_directories(Dir.File("tmp"));
    const std::vector<char*> Argv = CStrings(Args), Envp = CStrings(Env);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The order matters: descriptor 1 is opened on the log first and 2 is then duplicated from it.
    // Both share one file offset, so messages follow each other instead of overwriting.
    posix_spawn_file_actions_addopen(&Actions, 1, Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t Pid = 0;
    Outcome Out;
    if (posix_spawn(&Pid, ConverterProgram.c_str(), &Actions, nullptr, Argv.data(), Envp.data()) == 0) {
        int Status = 0;
        if (::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) Out.Code = WEXITSTATUS(Status);
    }
    posix_spawn_file_actions_destroy(&Actions);
    // Read only after the wait, when the program has written all it will.
    Out.Output = ReadFile(Log);
    return Out;
}

// Counts page objects by their literal text in the raw bytes. The line end in the pattern keeps
// "/Type /Pages", the page tree's nodes, out of the count.
int PageCount(const std::string& Pdf) {
    const std::string Bytes = ReadFile(Pdf);
    int N = 0;
    for (auto At = Bytes.find("/Type /Page\r\n"); At != std::string::npos; At = Bytes.find("/Type /Page\r\n", At + 1))
        ++N;
    return N;
}

TEST(WordCommandTest, ConvertsOneDocumentOrABatch) {
    TempDir Dir;
    const std::string One = Dir.File("one.doc");
    const std::string Two = Dir.File("two.doc");
    fs::copy_file(OfficeFixtures + "word-sections.doc", One);
    fs::copy_file(OfficeFixtures + "word-ten-pages.doc", Two);

    Outcome R =
        RunConverter(Dir, {"word", One, "-o", Dir.File("custom.pdf"), "--quality", "40", "--watermark", "DRAFT"});
    ASSERT_EQ(R.Code, 0) << R.Output;
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("custom.pdf")), "");
    EXPECT_EQ(PageCount(Dir.File("custom.pdf")), 4);
    EXPECT_NE(ReadFile(Dir.File("custom.pdf")).find("(DRAFT) Tj"), std::string::npos);

    // Without -o each PDF lands beside its source, one.doc giving one.pdf. The first run wrote
    // custom.pdf, so neither target exists yet.
    R = RunConverter(Dir, {"word", "--method", "screen", "--screen", "1280x1024", One, Two});
    ASSERT_EQ(R.Code, 0) << R.Output;
    EXPECT_EQ(PageCount(Dir.File("one.pdf")), 4);
    EXPECT_EQ(PageCount(Dir.File("two.pdf")), 10);
    EXPECT_EQ(QpdfProblems(Dir, Dir.File("two.pdf")), "");
    EXPECT_NE(R.Output.find("2 converted, 0 failed"), std::string::npos) << R.Output;
    // The office went with the program.
    EXPECT_EQ(ProcessesMentioning(Dir.File("tmp")), 0);
}

// A broken file fails with its own message and no PDF, the others still convert;
// bad option values are usage errors.
TEST(WordCommandTest, ReportsFaultsAndUsageErrors) {
    TempDir Dir;
    const std::string Good = Dir.File("good.doc");
    const std::string Bad = Dir.File("bad.doc");
    fs::copy_file(OfficeFixtures + "word-sections.doc", Good);
    WriteFile(Bad, std::string(2048, '\x5a'));
    // The broken file goes first, so good.pdf shows that the batch carries on after a failure. One
    // failure is enough for exit status 1.
    Outcome R = RunConverter(Dir, {"word", Bad, Good});
    EXPECT_EQ(R.Code, 1);
    EXPECT_NE(R.Output.find(Bad), std::string::npos) << R.Output;
    EXPECT_NE(R.Output.find("Word document"), std::string::npos) << R.Output;
    EXPECT_FALSE(fs::exists(Dir.File("bad.pdf")));
    EXPECT_EQ(PageCount(Dir.File("good.pdf")), 4);
    EXPECT_EQ(ProcessesMentioning(Dir.File("tmp")), 0);

    // 0 and 101 lie just past the two ends of the quality range; 400x300 is well formed but
    // refused, while "big" is no size at all.
    const std::vector<std::vector<std::string>> Usage = {
        {"--quality", "0"}, {"--quality", "101"}, {"--method", "fax"}, {"--screen", "400x300"}, {"--screen", "big"}};
    for (const auto& Extra : Usage) {
        // good.pdf is left from the run above, so -y answers for the existing target and status 2
        // can come only from the option.
        std::vector<std::string> Args = {"word", Good, "-y"};
        Args.insert(Args.end(), Extra.begin(), Extra.end());
        EXPECT_EQ(RunConverter(Dir, Args).Code, 2) << Extra[0] << " " << Extra[1];
    }
}

} // namespace
} // namespace vellora::test
