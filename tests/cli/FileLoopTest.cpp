// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's frame: flags to requests, the batch loop, its summary and exit
// codes. Pictures convert for real (they are quick); Word documents go to a stand-in
// office.
#include "cli/FileLoop.h"
#include "cli/CommandLine.h"
#include "convert/SourceKindTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "CommandLineRun.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/WordStandIn.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;
using cli::CommonOptions;
using cli::DefaultTarget;

using CommandLineFrame = CommandLineRun;

// Only the last extension of the last path component is swapped: "archive.tar.jpg" keeps its
// ".tar", the dot in "/a.dir" is left alone, and a name without an extension gains ".pdf".
// "photo.pdf" maps to itself, so the command needs its own check that a source is not its target.
TEST(DefaultTarget, ChangesOnlyTheFileNamesExtension) {
    const std::pair<const char*, const char*> Cases[] = {
        {"photo.jpg", "photo.pdf"},           {"/a/b/photo.JPEG", "/a/b/photo.pdf"},  {"photo", "photo.pdf"},
        {"/a.dir/photo", "/a.dir/photo.pdf"}, {"archive.tar.jpg", "archive.tar.pdf"}, {"photo.pdf", "photo.pdf"},
    };
    for (const auto& [Source, Target] : Cases) EXPECT_EQ(DefaultTarget(Source), Target) << Source;
}

// One good picture, one file with junk in it and one path that does not exist go through a single
// run. A failure must neither stop the loop nor be lost from the exit code.
TEST_F(CommandLineFrame, ConvertsEachSourceToItsOwnTargetAndSummarises) {
    const auto Good = Photo("one.jpg");
    const auto Bad = Dir_.File("two.jpg");
    WriteFile(Bad, "bad");
    const auto Missing = Dir_.File("three.jpg");
    EXPECT_EQ(Run({"picture", Good, Bad, Missing, "--author", "Ann"}), 1);

    // The author is looked for as a plain literal string in the raw bytes, so this holds only
    // while the writer leaves that entry uncompressed.
    EXPECT_NE(ReadFile(Dir_.File("one.pdf")).find("/Author (Ann)"), std::string::npos);
    EXPECT_FALSE(fs::exists(Dir_.File("two.pdf"))) << "half-written target left behind";
    // Standard output carries an arrow line for the converted source alone, then the summary,
    // whose counts add up to the three sources: 1 + 2 + 0. The reasons for the two failures go to
    // the error stream.
    EXPECT_EQ(Out_.str(),
              Good + " -> " + Dir_.File("one.pdf") + "\n" + "1 converted, 2 failed, 0 skipped (target exists)\n");
    EXPECT_NE(Err_.str().find(Bad), std::string::npos) << Err_.str();
    EXPECT_NE(Err_.str().find(Missing + "Picture file does not exist\n"), std::string::npos) << Err_.str();
    // The working folder is the user's own under TMPDIR, gone afterwards.
    EXPECT_FALSE(fs::exists(Dir_.File("tmp/Paltrigo-" + std::to_string(::geteuid()))));
}

TEST_F(CommandLineFrame, ExistingTargetIsReplacedOnlyWithYes) {
    const auto Good = Photo("one.jpg");
    const auto Target = Dir_.File("out.pdf");
    WriteFile(Target, "precious");
    // Without --yes the run fails with 1, leaves the old bytes in place and puts the question on
    // the error stream. Standard output stays empty: a refused single source gets no summary line.
    EXPECT_EQ(Run({"picture", Good, "-o", Target}), 1);
    EXPECT_EQ(ReadFile(Target), "precious");
    EXPECT_EQ(Out_.str(), "");
    EXPECT_EQ(Err_.str(), Target + " File already exists, is deleted?\nNot done: answer with --yes to allow it.\n");

    // Run() empties both streams first, so the empty error text below belongs to this second run
    // and not to the refusal before it.
    EXPECT_EQ(Run({"picture", Good, "-o", Target, "--yes"}), 0);
    EXPECT_EQ(ReadFile(Target).substr(0, 8), "%PDF-1.3");
    EXPECT_EQ(Err_.str(), "");
}

TEST_F(CommandLineFrame, SourceIsNeverItsOwnTarget) {
    // JPEG bytes under a .pdf name make the default target equal to the source. --yes is given
    // below to show that leave to overwrite does not extend to the file being converted.
    const auto Source = Photo("doc.pdf");
    const std::string Before = ReadFile(Source);
    EXPECT_EQ(Run({"picture", Source, "--yes"}), 1);
    EXPECT_EQ(ReadFile(Source), Before);
    EXPECT_EQ(Err_.str(), Source + " is the file to be converted; choose another PDF file\n");
}

// A Word conversion skipped because Word runs is counted as that, not as a target
// that exists.
TEST_F(CommandLineFrame, TheSummaryCountsEachReason) {
    struct WordKind final : cli::FileCommand {
        WordKind() : FileCommand(SourceKindOf(ConversionKind::WordDocument)) {}
        // The base class fills in the request and only the choice about a running Word is changed
        // afterwards, so the rest stays as the real command would have it.
        ConversionRequest Request(const std::string& Source, const std::string& Target) const override {
            ConversionRequest R = FileCommand::Request(Source, Target);
            R.Options.RunningWord = RunningWordChoice::Leave;
            return R;
        }
    } Kind;
    StandInOffice Office;
    const std::string Doc = Dir_.File("a.doc");
    WriteFile(Doc, "x");
    Office.Documents[Doc] = {Portrait()};
    ConversionContext Context;
    Context.WorkFolder = Dir_.File("work") + "/";
    Context.Office = &Office;
    // The first predicate answers true here and false in the other tests of this file. Together
    // with RunningWordChoice::Leave it makes the loop pass over the document instead of converting
    // it.
    Context.WordProcesses = {[](const std::string&) { return true; }, [](const std::string&) { return false; }};
    CommonOptions Options;
    // Naming the document twice gives a count of 2. The second is not refused as a repeated
    // target, since no PDF was made from the first.
    Options.Sources = {Doc, Doc};
    EXPECT_EQ(cli::ConvertFiles(Kind, Options, Context, Out_, Err_), 1);
    // A run that only skipped still exits with 1. The Word count is an addition to the summary:
    // where no document is skipped for that reason, as in the other tests, the line ends after
    // "(target exists)".
    EXPECT_EQ(Out_.str(), "0 converted, 0 failed, 0 skipped (target exists), 2 skipped (Word is running)\n");
    // The decision to skip has to fall before the office is asked to open anything.
    EXPECT_EQ(Office.Log.Opened, 0);
}

// An installation without its office module: one sentence, no PDF, no crash.
TEST_F(CommandLineFrame, AnOfficeThatCannotBeMadeFailsTheRunWithItsSentence) {
    const auto Commands = cli::MakeFileCommands();
    const std::string Doc = Dir_.File("letter.doc");
    WriteFile(Doc, "any");
    const std::string Says = "The converter's module /x/libvellora-office.so cannot be loaded; reinstall the converter";
    ConversionContext Context;
    Context.WorkFolder = Dir_.File("work") + "/";
    CommonOptions Options;
    Options.Sources = {Doc, Doc};
    // With one job and with two, two sources are waiting, so more than one attempt to make an
    // office is possible. The sentence must come out once in both cases.
    for (const int Jobs : {1, 2}) {
        Options.Jobs = Jobs;
        Out_.str("");
        Err_.str("");
        // Context.Office is left unset, so the loop has to call the maker given as the last
        // argument. The lambda spells out its return type because a body that only throws would
        // otherwise be deduced as returning void.
        EXPECT_EQ(cli::ConvertFiles(*Commands.at(2), Options, Context, Out_, Err_,
                                    [&Says]() -> std::unique_ptr<IOfficeBridge> { throw OfficeError(Says); }),
                  1);
        // Comparing the whole stream shows that the sentence is neither repeated for the second
        // source nor joined by a message for each file.
        EXPECT_EQ(Err_.str(), Says + "\n") << Jobs;
        EXPECT_FALSE(fs::exists(Dir_.File("letter.pdf")));
    }
}

// --author reaches Word PDFs too; without it they keep the writer's default.
TEST_F(CommandLineFrame, WordPdfsTakeTheAuthorGiven) {
    const auto Commands = cli::MakeFileCommands();
    const cli::FileCommand& Word = *Commands.at(2);
    // The tests pick the Word command by its position in the list. This check stops the test with
    // a clear message if the order of MakeFileCommands() changes.
    ASSERT_EQ(Word.Name(), "word");
    StandInOffice Office;
    const std::string Doc = Dir_.File("a.doc");
    WriteFile(Doc, "x");
    Office.Documents[Doc] = {Portrait()};
    // Both rounds write the same a.pdf, which is why Yes is set below. Context and Options are
    // built anew in each round, so "Ann" cannot carry over into the round without an author.
    for (const std::string Author : {"Ann", ""}) {
        SCOPED_TRACE(Author);
        ConversionContext Context;
        Context.WorkFolder = Dir_.File("work") + "/";
        Context.Office = &Office;
        Context.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        CommonOptions Options;
        Options.Sources = {Doc};
        Options.Author = Author;
        Options.Yes = true;
        ASSERT_EQ(cli::ConvertFiles(Word, Options, Context, Out_, Err_), 0) << Err_.str();
        const std::string Expected = Author.empty() ? "Windows 9x/NT/2000/XP User" : Author;
        EXPECT_NE(ReadFile(Dir_.File("a.pdf")).find("/Author (" + Expected + ")"), std::string::npos);
    }
}

TEST_F(CommandLineFrame, UsageErrorsExitWithTwo) {
    const auto Good = Photo("one.jpg");
    // In turn: no kind, an unknown kind, no source, an unknown option, one -o for two sources, and
    // -o without its value. The sources named do exist, so a missing file cannot be the cause of
    // the error.
    const std::vector<std::vector<std::string>> Cases = {
        {},
        {"no-such-kind", Good},
        {"picture"},
        {"picture", Good, "--no-such-option"},
        {"picture", Good, Good, "-o", Dir_.File("x.pdf")},
        {"picture", Good, "-o"},
    };
    for (const auto& Args : Cases) {
        // Exit code 2 means the command line was not understood and nothing was tried, while 1
        // means that a conversion was refused, skipped or failed. The missing one.pdf confirms
        // that the error came before any work.
        EXPECT_EQ(Run(Args), 2) << ::testing::PrintToString(Args);
        EXPECT_NE(Err_.str().find("--help"), std::string::npos) << Err_.str();
        EXPECT_FALSE(fs::exists(Dir_.File("one.pdf")));
    }
}

// The tests' error stream is no terminal: progress only when asked for, as lines a log
// can hold, each naming its file.
TEST_F(CommandLineFrame, ProgressLinesOnlyWithTheFlagWhenStderrIsNoTerminal) {
    const auto Commands = cli::MakeFileCommands();
    const cli::FileCommand& Word = *Commands.at(2);
    StandInOffice Office;
    CommonOptions Options;
    for (const char* Name : {"a.doc", "b.doc"}) {
        WriteFile(Dir_.File(Name), "x");
        // Two pages a document give two progress steps: 1 of 2 is 50% and 2 of 2 is 100%.
        Office.Documents[Dir_.File(Name)] = {Portrait(), Portrait()};
        Options.Sources.push_back(Dir_.File(Name));
    }
    // The second round finds the PDFs of the first, and without this it would be refused instead
    // of converting.
    Options.Yes = true;
    for (const bool Asked : {false, true}) {
        ConversionContext Context;
        Context.WorkFolder = Dir_.File("work") + "/";
        Context.Office = &Office;
        Context.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        Options.Progress = Asked;
        // ConvertFiles is called directly here, so the clearing that Run() does has to be done by
        // hand.
        Err_.str("");
        ASSERT_EQ(cli::ConvertFiles(Word, Options, Context, Out_, Err_), 0) << Err_.str();
        const std::string A = Dir_.File("a.doc"), B = Dir_.File("b.doc");
        EXPECT_EQ(Err_.str(), Asked ? A + ": 50%\n" + A + ": 100%\n" + B + ": 50%\n" + B + ": 100%\n" : "");
    }
}

TEST_F(CommandLineFrame, HelpDocumentsSubcommandsAndOptions) {
    EXPECT_EQ(Run({"--help"}), 0);
    for (const char* Kind : {"picture", "ppt", "word", "Exit status"})
        EXPECT_NE(Out_.str().find(Kind), std::string::npos) << Kind;
    EXPECT_EQ(Run({"picture", "--help"}), 0);
    for (const char* Option : {"SOURCE", "--output", "--author", "--open", "--yes", "--progress",
                               "JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF pictures"})
        EXPECT_NE(Out_.str().find(Option), std::string::npos) << Option;
    // Each document kind names every format it takes, by its extension.
    for (const SourceKind& Kind : SourceKinds()) {
        // Kinds without an office family are passed over: the picture help lists its formats by
        // name, as checked above, and not by extension.
        if (Kind.Office == OfficeFamily::None) continue;
        EXPECT_EQ(Run({Kind.Command, "--help"}), 0);
        for (const std::string& Extension : ConvertedExtensions(Kind)) {
            const std::string Listed = "." + Extension;
            // A comma or a closing parenthesis must follow the extension. A bare search for ".doc"
            // would also be satisfied by ".docx" and hide a format left out.
            const bool Found = Out_.str().find(Listed + ",") != std::string::npos ||
                               Out_.str().find(Listed + ")") != std::string::npos;
            EXPECT_TRUE(Found) << Kind.Command << " --help leaves out " << Listed;
        }
    }
    // Each kind says its own defaults: the Author its PDFs carry, one slide a page.
    EXPECT_EQ(Run({"picture", "--help"}), 0);
    EXPECT_NE(Out_.str().find("(default \"Vellora Converter User\")"), std::string::npos) << Out_.str();
    EXPECT_EQ(Run({"word", "--help"}), 0);
    EXPECT_NE(Out_.str().find("(default \"Windows 9x/NT/2000/XP User\")"), std::string::npos) << Out_.str();
    EXPECT_EQ(Run({"ppt", "--help"}), 0);
    // The help text shows both the set of values allowed and the default, so a change to either
    // one breaks this line.
    EXPECT_NE(Out_.str().find("--slides-per-page INT:{1,2,3,4,6,9}=1"), std::string::npos) << Out_.str();
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_EQ(Out_.str(), "vellora-convert 2.0.110.310\n");
}

// a.jpg and a.jpeg both become a.pdf: the second would replace the first's PDF.
TEST_F(CommandLineFrame, TwoSourcesOfOneTargetConvertOnlyTheFirst) {
    fixtures::WriteJpeg(Dir_.File("a.jpg"), 40, 30, fixtures::Solid({0, 0, 200}));
    fixtures::WriteJpeg(Dir_.File("a.jpeg"), 20, 10, fixtures::Solid({200, 0, 0}));
    // --yes allows replacing a file that was there before, but not one made earlier in the same
    // run. The second source therefore counts as failed, not as skipped.
    EXPECT_EQ(Run({"picture", Dir_.File("a.jpg"), Dir_.File("a.jpeg"), "--yes"}), 1);
    EXPECT_EQ(Out_.str(), Dir_.File("a.jpg") + " -> " + Dir_.File("a.pdf") + "\n" +
                              "1 converted, 1 failed, 0 skipped (target exists)\n");
    EXPECT_EQ(Err_.str(), Dir_.File("a.jpeg") + " was not converted: its PDF file " + Dir_.File("a.pdf") +
                              " was just made from " + Dir_.File("a.jpg") +
                              "; convert it on its own with -o to choose another name\n");
    // The first source's blue page, not the second's red one.
    ASSERT_EQ(RunProgram({"pdftoppm", "-r", "10", "-singlefile", Dir_.File("a.pdf"), Dir_.File("page")}), 0);
    const std::string Page = ReadFile(Dir_.File("page.ppm"));
    std::size_t Pixels = 0; // after "P6\nW H\n255\n"
    // Each turn steps past one newline, so after three header lines Pixels is the offset of the
    // first pixel byte.
    for (int Lines = 0; Lines < 3 && Pixels != std::string::npos; ++Lines) Pixels = Page.find('\n', Pixels) + 1;
    ASSERT_LT(Pixels, Page.size());
    // Three bytes make a pixel, so dividing by 3 and then by 2 gives the pixel halfway through,
    // and multiplying by 3 goes back to the offset of its red byte. With 15 bytes: 5 pixels, pixel
    // 2, offset 6.
    const std::size_t Middle = Pixels + (Page.size() - Pixels) / 3 / 2 * 3;
    // The cast matters where char is signed: a byte of 200 would read as -56 and pass as a low
    // value. The limits are wide because JPEG shifts colours a little, yet white paper, with red
    // at 255, would still fail.
    EXPECT_LT(static_cast<unsigned char>(Page[Middle]), 64) << "red";
    EXPECT_GT(static_cast<unsigned char>(Page[Middle + 2]), 128) << "blue";

    // Spelt another way, the same target is still the same.
    fs::create_directories(Dir_.File("sub"));
    // The target of the second source reads "sub/../a.pdf", so comparing the names as plain text
    // would miss the clash. The folder "sub" is created first so that the path leads to a real
    // file.
    EXPECT_EQ(Run({"picture", Dir_.File("a.jpg"), Dir_.File("sub/../a.jpeg"), "--yes"}), 1);
    EXPECT_NE(Err_.str().find("was just made from"), std::string::npos) << Err_.str();
}

// A name holding a newline cannot forge a line of the output.
TEST_F(CommandLineFrame, NamesArePrintedOneLineEach) {
    const auto Odd = Photo("a\nb.jpg");
    const auto Missing = Dir_.File("fake -> x\nmissing.jpg");
    EXPECT_EQ(Run({"picture", Odd, Missing}), 1);
    // On standard output a name with a newline is put in shell quotes, with the newline written as
    // $'\n', so one conversion remains one line. The error stream below writes it as a backslash
    // and an n, without quotes.
    EXPECT_EQ(Out_.str(), "'" + Dir_.File("a") + "'$'\\n''b.jpg' -> '" + Dir_.File("a") + "'$'\\n''b.pdf'\n" +
                              "1 converted, 1 failed, 0 skipped (target exists)\n");
    EXPECT_EQ(Err_.str(), Dir_.File("fake -> x") + "\\nmissing.jpgPicture file does not exist\n");
    // Only the printed form changes: the PDF on disk keeps the real newline in its name.
    EXPECT_TRUE(fs::exists(Dir_.File("a\nb.pdf")));

    // Usage errors quote what was typed.
    EXPECT_EQ(Run({"picture", Odd, "--bo\ngus"}), 2);
    // Only the first line is compared, as more text may follow a usage error. Were there no
    // newline, npos + 1 would wrap to 0 and the empty piece would fail the comparison.
    EXPECT_EQ(Err_.str().substr(0, Err_.str().find('\n') + 1),
              "vellora-convert: The following argument was not expected: --bo\\ngus\n");
}

// --screen's message gives the range it takes.
TEST_F(CommandLineFrame, ScreenSizesOutsideTheRangeSayTheRange) {
    const auto Doc = Dir_.File("a.doc");
    WriteFile(Doc, "x");
    const std::string Range = "vellora-convert: --screen: the screen must be from 460x126 to 20000x20125 pixels\n";
    struct Case {
        const char* Screen;
        std::string Says;
    };
    // Each limit is passed by one: 20001 and 20126 above, 459 and 125 below. The twenty-digit
    // width does not fit in 64 bits and must still get the message about the range, while "big"
    // gets the one about the format.
    const Case Cases[] = {
        {"100000x100000", Range},
        {"20001x768", Range},
        {"1024x20126", Range},
        {"459x768", Range},
        {"1024x125", Range},
        {"99999999999999999999x768", Range},
        {"big", "vellora-convert: --screen: expects WIDTHxHEIGHT, e.g. 1024x768\n"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Screen);
        EXPECT_EQ(Run({"word", "--method", "screen", "--screen", C.Screen, Doc}), 2);
        EXPECT_EQ(Err_.str().substr(0, Err_.str().find('\n') + 1), C.Says);
    }
    // Both limits belong to the range. --help keeps the run from converting anything, so only the
    // absence of a complaint about --screen is checked.
    for (const char* Fits : {"460x126", "20000x20125"}) {
        SCOPED_TRACE(Fits);
        Run({"word", "--method", "screen", "--screen", Fits, "--help"});
        EXPECT_EQ(Err_.str().find("--screen:"), std::string::npos) << Err_.str();
    }
}

TEST_F(CommandLineFrame, JobsOutsideTheRangeAreUsageErrors) {
    const auto Good = Photo("one.jpg");
    const std::string Says =
        "vellora-convert: --jobs: the number of files at once must be a whole number from 1 to 256";
    // Besides the neighbours of the limits, 0 and 257, these are a negative number, a word, a
    // fraction, an empty value and a number too large for 64 bits. The same sentence has to answer
    // each of them.
    for (const char* Jobs : {"0", "257", "-1", "two", "1.5", "", "99999999999999999999"}) {
        SCOPED_TRACE(Jobs);
        EXPECT_EQ(Run({"picture", "--jobs", Jobs, Good}), 2);
        EXPECT_EQ(Err_.str().substr(0, Says.size()), Says) << Err_.str();
        EXPECT_FALSE(fs::exists(Dir_.File("one.pdf")));
    }
    for (const char* Jobs : {"1", "256"}) {
        SCOPED_TRACE(Jobs);
        // The limits themselves are accepted, here through the short form of the option. --yes is
        // needed because the run with 256 meets the PDF left by the run with 1.
        EXPECT_EQ(Run({"picture", "-j", Jobs, Good, "--yes"}), 0) << Err_.str();
    }
}

// Pictures of several sizes and kinds, converted at once, give the very bytes they give
// one after the other.
TEST_F(CommandLineFrame, PicturesConvertedAtOnceGiveTheSameBytesAsOneAfterTheOther) {
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    std::vector<std::string> Sources;
    for (int I = 0; I < 6; ++I) {
        const std::string Name = Dir_.File("p" + std::to_string(I) + (I % 2 ? ".png" : ".jpg"));
        // The shapes run from 1540x30 for the first picture to 40x530 for the last, so the work
        // differs from one to the next and workers need not finish in the order they started.
        const int W = 40 + 300 * (5 - I), H = 30 + 100 * I;
        const auto Paint = fixtures::LeftRight({static_cast<std::uint8_t>(40 * I), 0, 200}, {0, 200, 0});
        if (I % 2)
            fixtures::WritePng(Name, W, H, Paint);
        else
            fixtures::WriteJpeg(Name, W, H, Paint);
        Sources.push_back(Name);
    }
    std::vector<std::string> OneByOne;
    for (const char* Jobs : {"1", "4"}) {
        SCOPED_TRACE(Jobs);
        std::vector<std::string> Args = {"picture", "--yes", "--jobs", Jobs};
        Args.insert(Args.end(), Sources.begin(), Sources.end());
        EXPECT_EQ(Run(Args), 0) << Err_.str();
        std::string Listed;
        for (std::size_t I = 0; I < Sources.size(); ++I) {
            const std::string Target = DefaultTarget(Sources[I]);
            Listed += Sources[I] + " -> " + Target + "\n";
            // The first round, with one job, fills OneByOne; in the second it already holds six
            // entries, so the other branch compares. SOURCE_DATE_EPOCH is fixed for both rounds so
            // that the time of day cannot make the files differ. EXPECT_TRUE keeps binary data out
            // of a failure message.
            if (OneByOne.size() < Sources.size())
                OneByOne.push_back(ReadFile(Target));
            else
                EXPECT_TRUE(ReadFile(Target) == OneByOne[I]) << Target << " differs";
        }
        EXPECT_EQ(Out_.str(), Listed + "6 converted, 0 failed, 0 skipped (target exists)\n");
    }
    ::unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_FALSE(fs::exists(Dir_.File("tmp/Paltrigo-" + std::to_string(::geteuid()) + "-job2")));
}

// An office of its own for each worker; here a stand-in whose first document waits
// until the later ones are done, so they finish first: what is printed still follows
// the sources, the failure among them in its place.
TEST_F(CommandLineFrame, WorkersFinishingOutOfOrderPrintInTheOrderOfTheSources) {
    const std::string Slow = Dir_.File("slow.doc"), A = Dir_.File("a.doc"), Bad = Dir_.File("bad.doc"),
                      B = Dir_.File("b.doc");
    for (const auto& Doc : {Slow, A, Bad, B}) WriteFile(Doc, "x");
    // Offices on different workers write to this, hence the mutex. The test reads the results only
    // after ConvertFiles has returned.
    struct Shared {
        std::mutex Mutex;
        int Made = 0;
        bool Released = false; // the slow one went on because the others were done
    } Batch;
    class WaitingOffice final : public IOfficeBridge {
    public:
        WaitingOffice(Shared& Batch, std::map<std::string, std::vector<TextPageSetup>> Documents,
                      std::vector<std::string> Awaited, std::string Slow)
            : Batch_(Batch), Awaited_(std::move(Awaited)), Slow_(std::move(Slow)) {
            Inner_.Documents = std::move(Documents);
        }
        std::unique_ptr<IPresentation> OpenPresentation(const std::string& Path) override {
            return Inner_.OpenPresentation(Path);
        }
        std::unique_ptr<ITextDocument> OpenTextDocument(const std::string& Path) override {
            // For other paths the condition is false at once. For the slow one the loop polls up
            // to 6000 times at 10 ms, about a minute; if the PDFs never appear it goes on with
            // Released still false, so the test fails instead of hanging.
            for (int I = 0; Path == Slow_ && I < 6000; ++I) {
                // The PDFs on disk are the sign that the later documents are done. This needs each
                // target to be in place as soon as its document is finished, not at the end of the
                // run.
                const bool Done = std::all_of(Awaited_.begin(), Awaited_.end(),
                                              [](const std::string& Pdf) { return fs::exists(Pdf); });
                if (Done) {
                    const std::lock_guard Lock(Batch_.Mutex);
                    Batch_.Released = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return Inner_.OpenTextDocument(Path);
        }
        void Shutdown() override {}

    private:
        Shared& Batch_;
        StandInOffice Inner_;
        std::vector<std::string> Awaited_;
        std::string Slow_;
    };
    const auto Commands = cli::MakeFileCommands();
    const cli::FileCommand& Word = *Commands.at(2);
    ConversionContext Context;
    Context.WorkFolder = Dir_.File("work") + "/";
    Context.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
    CommonOptions Options;
    Options.Sources = {Slow, A, Bad, B};
    // With two workers, one is held by the slow document and the other must get through A, Bad and
    // B by itself.
    Options.Jobs = 2;
    // One stream for both, to see the results and the failure in one order.
    std::ostringstream Both;
    // Context.Office is unset, so this maker supplies the offices. It takes the lock because
    // workers may call it at the same time, and the count it keeps must end at one office for each
    // of the two workers.
    const int Exit = cli::ConvertFiles(Word, Options, Context, Both, Both, [&] {
        const std::lock_guard Lock(Batch.Mutex);
        ++Batch.Made;
        return std::make_unique<WaitingOffice>(
            Batch,
            std::map<std::string, std::vector<TextPageSetup>>{
                {Slow, {Portrait()}}, {A, {Portrait()}}, {B, {Portrait(), Landscape()}}},
            std::vector<std::string>{Dir_.File("a.pdf"), Dir_.File("b.pdf")}, Slow);
    });
    EXPECT_EQ(Exit, 1);
    EXPECT_TRUE(Batch.Released) << "the later documents were not converted while the first one was";
    EXPECT_EQ(Batch.Made, 2);
    // The failure stands between A and B, where its source was given, even though it was known
    // before the slow document had finished.
    EXPECT_EQ(Both.str(), Slow + " -> " + Dir_.File("slow.pdf") + "\n" + A + " -> " + Dir_.File("a.pdf") + "\n" + Bad +
                              " is not a Word document\n" + B + " -> " + Dir_.File("b.pdf") + "\n" +
                              "3 converted, 1 failed, 0 skipped (target exists)\n");
    for (const char* Pdf : {"slow.pdf", "a.pdf", "b.pdf"}) EXPECT_EQ(ReadFile(Dir_.File(Pdf)).substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(Dir_.File("bad.pdf")));
    EXPECT_FALSE(fs::exists(Dir_.File("work-job2"))) << "a worker's folder was left";
}

} // namespace
} // namespace vellora::test
