// SPDX-License-Identifier: GPL-3.0-or-later
// vellora-convert --pdfa against a real validator: the PDF/A-1b validator of PDFBox
// (Preflight) accepts every kind of output the converter makes with --pdfa=1b and
// rejects the same outputs without it, so the check can fail. PDF/A-2b has no
// packaged validator: its files are checked with only their identification turned
// back to part 1, which covers everything the two levels share; what the second
// level adds or relaxes is tested on the writer (tests/pdf/ArchiveTest.cpp).
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConverterRun.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// Preflight and what it needs at run time, where Debian installs them.
const char* const PreflightClassPath =
    "/usr/share/java/preflight.jar:/usr/share/java/pdfbox2.jar:/usr/share/java/fontbox2.jar:"
    "/usr/share/java/xmpbox.jar:/usr/share/java/commons-logging.jar:/usr/share/java/javax.activation.jar:"
    "/usr/share/java/jaxb-api.jar";

// Preflight's report on Pdf; it begins "The file ... is a valid PDF/A-1b file" when valid.
std::string Preflight(const TempDir& Dir, const std::string& Pdf) {
    // The validator's exit status is not looked at: the verdict rests on the text of the report
    // alone. The file is reused by the next call, so its content is returned as a string.
    const std::string Report = Dir.File("preflight.txt");
    RunProgram({"java", "-cp", PreflightClassPath, "org.apache.pdfbox.preflight.Validator_A1b", Pdf}, Report);
    return ReadFile(Report);
}

// An empty report, as when java could not start, counts as not valid. A test that expects false
// therefore proves something only beside one that expects true.
bool Valid(const std::string& Report) {
    return Report.find("is a valid PDF/A-1b file") != std::string::npos;
}

std::string Tool(const TempDir& Dir, const std::vector<std::string>& Args) {
    const std::string Out = Dir.File("tool.txt");
    RunProgram(Args, Out);
    return ReadFile(Out);
}

// pdffonts' rows whose "emb" column does not say yes.
std::vector<std::string> UnembeddedFonts(const TempDir& Dir, const std::string& Pdf) {
    // The rows are parsed by column and not by splitting at blanks, because font names and types
    // such as "Type 1" may contain blanks themselves.
    std::istringstream Rows(Tool(Dir, {"pdffonts", Pdf}));
    std::vector<std::string> Unembedded;
    std::string Row;
    // The first two lines are the heading and its rule of dashes. The widths 37 + 18 + 17 put emb
    // at column 72, and its three characters end at 75, so a shorter row has nothing to compare.
    for (int Line = 0; std::getline(Rows, Row); ++Line) {
        // Columns: name (37), type (18), encoding (17), then emb.
        if (Line < 2 || Row.size() < 75) continue;
        // The whole row is kept, so that a failed comparison with the empty list prints which font
        // it was.
        if (Row.compare(72, 3, "yes") != 0) Unembedded.push_back(Row);
    }
    return Unembedded;
}

class ArchiveOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so nothing below needs to ask for
        // the validator again.
        if (!fs::exists("/usr/share/java/preflight.jar")) GTEST_SKIP() << "libpdfbox2-java is not installed";
        fs::create_directories(Dir_.File("tmp"));
        using fixtures::Rgb;
        // The three pictures differ in colour model (RGB, grey, Adobe CMYK) and in shape (wide,
        // tall, square), so the picture cases cover each colour model once.
        fixtures::WriteJpeg(Dir_.File("colour.jpg"), 320, 200, fixtures::TopBottom({200, 30, 30}, {30, 30, 200}));
        fixtures::WriteJpeg(Dir_.File("grey.jpg"), 200, 320, fixtures::LeftRight({0, 0, 0}, {255, 255, 255}),
                            {.Kind = fixtures::JpegKind::Gray});
        fixtures::WriteJpeg(Dir_.File("cmyk.jpg"), 300, 300, fixtures::Solid({20, 160, 60}),
                            {.Kind = fixtures::JpegKind::AdobeCmyk});
        fs::copy_file(OfficeFixtures + "slides7.ppt", Dir_.File("deck.ppt"));
        fs::copy_file(OfficeFixtures + "word-text-layer.doc", Dir_.File("report.doc"));
        for (const char* Fixture : {"word-links.fodt", "word-characters.fodt", "slides-links.fodp"})
            fs::copy_file(OfficeFixtures + Fixture, Dir_.File(Fixture));
    }

    // Input and output names in Args are relative to the test's folder, which is set as the folder
    // of the run. TMPDIR points below it too, so the converter's temporary files go away with
    // Dir_.
    ConverterResult Run(const std::vector<std::string>& Args) {
        ConverterRun Run;
        Run.Args = Args;
        Run.Env = {"TMPDIR=" + Dir_.File("tmp")};
        Run.Folder = Dir_.Path().string();
        return RunConverter(Run);
    }

    // Converts with Args to Name in the test's folder; the path of the PDF.
    std::string Convert(std::vector<std::string> Args, const std::string& Name) {
        // The loops below convert to the same name again and again, so --yes goes with every call
        // made through here.
        Args.insert(Args.end(), {"-o", Name, "--yes"});
        const ConverterResult R = Run(Args);
        // EXPECT and not ASSERT, as gtest's ASSERT macros can only be used in functions returning
        // void. After a failed run the path is still returned, and the caller's own checks go on.
        EXPECT_EQ(R.Exit, 0) << R.Err;
        return Dir_.File(Name);
    }

    TempDir Dir_;
};

// Args holds the subcommand, the input and its options, without --pdfa and without an output: each
// test adds the level it wants, and Convert adds the output.
struct Case {
    std::string Name;
    std::vector<std::string> Args;
};

// The list is built on the first call and shared by the tests that walk it. It holds the ten cases
// written out here and 2 x 3 more from the watermark loops, 16 in all. A new kind of output added
// here is checked at both PDF/A levels.
const std::vector<Case>& Cases() {
    static const std::vector<Case> All = [] {
        std::vector<Case> Made = {
            {"colour picture", {"picture", "colour.jpg"}},
            {"grey picture", {"picture", "grey.jpg", "--paper", "A3"}},
            {"CMYK picture", {"picture", "cmyk.jpg"}},
            {"word, text layer", {"word", "report.doc", "--watermark", "Copy", "--watermark-font", "Times"}},
            {"word, no text layer", {"word", "report.doc", "--no-text-layer"}},
            {"word, links and bookmarks", {"word", "word-links.fodt"}},
            {"word, characters no face has", {"word", "word-characters.fodt"}},
            {"slides 4 a page, links and bookmarks", {"ppt", "slides-links.fodp", "--slides-per-page", "4"}},
            {"word, vector pages", {"word", "word-links.fodt", "--pages", "vector", "--watermark", "Copy"}},
            {"slides 4 a page, vector pages",
             {"ppt", "slides-links.fodp", "--pages", "vector", "--slides-per-page", "4", "--watermark", "DRAFT",
              "--watermark-font", "Helvetica"}},
        };
        // Every watermark kind at 1 and at 9 slides a page; the text layer on all
        // but the last.
        const struct {
            const char* Kind;
            std::vector<std::string> Stamp;
        } Stamps[] = {
            {"standard-font", {"--watermark", "DRAFT", "--watermark-font", "Helvetica"}},
            {"TrueType",
             {"--watermark", "Confidential", "--watermark-font", "DejaVu Serif", "--watermark-angle", "45"}},
            {"Chinese", {"--watermark", "机密文件", "--no-text-layer"}},
        };
        // Kept as text because it serves twice, as the option's value and as part of the case's
        // name: "9" with the Chinese stamp gives "slides 9 a page, Chinese watermark".
        for (const char* PerPage : {"1", "9"}) {
            for (const auto& S : Stamps) {
                Case C{"", {"ppt", "deck.ppt", "--slides-per-page", PerPage}};
                C.Name = std::string("slides ") + PerPage + " a page, " + S.Kind + " watermark";
                C.Args.insert(C.Args.end(), S.Stamp.begin(), S.Stamp.end());
                Made.push_back(C);
            }
        }
        return Made;
    }();
    return All;
}

// The office's vector pages may hold transparency, which PDF/A-1b forbids and
// PDF/A-2b allows: the first is refused with a sentence and writes nothing.
TEST_F(ArchiveOutputTest, VectorPagesWithTransparencyAreRefusedAsPdfA1bAndTakenAsPdfA2b) {
    std::string Deck = ReadFile(OfficeFixtures + "slides-circle.fodp");
    const std::string Red = "draw:fill-color=\"#ff0000\" draw:stroke=\"none\"";
    // Stops here if the fixture no longer has this exact style, since replace would throw on npos
    // and the deck would have no transparency to test.
    ASSERT_NE(Deck.find(Red), std::string::npos);
    Deck.replace(Deck.find(Red), Red.size(), Red + " draw:opacity=\"50%\"");
    WriteFile(Dir_.File("see-through.fodp"), Deck);
    // Calls Run and not Convert, which would report the expected exit status of 1 as a failure.
    const ConverterResult Refused =
        Run({"ppt", "see-through.fodp", "--hidden-slides", "--pages", "vector", "--pdfa=1b", "-o", "a1.pdf"});
    EXPECT_EQ(Refused.Exit, 1);
    EXPECT_NE(Refused.Err.find("see-through.fodp was not converted, as its pages use transparency, which a PDF/A-1b "
                               "file may not hold; PDF/A-2b (--pdfa) may"),
              std::string::npos)
        << Refused.Err;
    EXPECT_FALSE(fs::exists(Dir_.File("a1.pdf")));
    const std::string Taken =
        Convert({"ppt", "see-through.fodp", "--hidden-slides", "--pages", "vector", "--pdfa"}, "a2.pdf");
    // The identification is searched for in the raw bytes, so this relies on the XMP metadata
    // being written uncompressed.
    EXPECT_NE(ReadFile(Taken).find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
}

TEST_F(ArchiveOutputTest, EveryKindOfOutputIsValidPdfA1bWithTheOptionAndInvalidWithout) {
    for (const Case& C : Cases()) {
        SCOPED_TRACE(C.Name);
        // A copy, as C.Args is used again below without the option and the shared list must stay
        // as it is.
        std::vector<std::string> Archive = C.Args;
        Archive.push_back("--pdfa=1b");
        const std::string Pdf = Convert(Archive, "archive.pdf");
        const std::string Report = Preflight(Dir_, Pdf);
        EXPECT_TRUE(Valid(Report)) << Report;
        EXPECT_EQ(UnembeddedFonts(Dir_, Pdf), std::vector<std::string>{});
        const std::string Meta = Tool(Dir_, {"pdfinfo", "-meta", Pdf});
        EXPECT_NE(Meta.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos) << Meta;
        EXPECT_EQ(QpdfProblems(Dir_, Pdf), "");

        // The same arguments without the option must fail the validator. Otherwise its approval
        // above could come from a validator that accepts anything.
        const std::string Classic = Convert(C.Args, "classic.pdf");
        EXPECT_FALSE(Valid(Preflight(Dir_, Classic)));
    }
}

TEST_F(ArchiveOutputTest, PdfA2bFilesPassWithOnlyTheirIdentificationTurnedBackToPartOne) {
    for (const Case& C : Cases()) {
        SCOPED_TRACE(C.Name);
        std::vector<std::string> Archive = C.Args;
        Archive.push_back("--pdfa");
        std::string Bytes = ReadFile(Convert(Archive, "archive2.pdf"));
        const std::string Part2 = "<pdfaid:part>2</pdfaid:part>", Part1 = "<pdfaid:part>1</pdfaid:part>";
        const auto At = Bytes.find(Part2);
        ASSERT_NE(At, std::string::npos);
        // Only the first mark is replaced, so a second one would leave the file claiming both
        // parts.
        EXPECT_EQ(Bytes.find(Part2, At + 1), std::string::npos);
        // As long as before, so every offset stays right.
        Bytes.replace(At, Part2.size(), Part1);
        WriteFile(Dir_.File("as-part1.pdf"), Bytes);
        const std::string Report = Preflight(Dir_, Dir_.File("as-part1.pdf"));
        EXPECT_TRUE(Valid(Report)) << Report;
    }
}

TEST_F(ArchiveOutputTest, AStandardWatermarkIsLaidOutAsWithoutTheOption) {
    // The embedded face has the standard font's widths and is set on its baseline:
    // every piece of text stands where it stood, only its font resource differs.
    auto Placements = [](const std::string& Pdf) {
        std::istringstream Lines(ReadFile(Pdf));
        std::vector<std::string> Tm;
        // The output ends its lines with CR LF and getline strips only the LF, hence the \r in the
        // comparison. Each line kept is a full text matrix, so scale and rotation are compared as
        // well as position. It finds only operators in uncompressed content streams.
        for (std::string Line; std::getline(Lines, Line);)
            if (Line.ends_with(" Tm\r")) Tm.push_back(Line);
        return Tm;
    };
    const std::vector<std::string> Args = {"ppt",
                                           "deck.ppt",
                                           "--slides-per-page",
                                           "4",
                                           "--watermark",
                                           "DRAFT copy",
                                           "--watermark-font",
                                           "Courier",
                                           "--watermark-size",
                                           "30",
                                           "--watermark-position",
                                           "rightupper",
                                           "--watermark-offset",
                                           "50",
                                           "--no-text-layer"};
    std::vector<std::string> Archive = Args;
    Archive.push_back("--pdfa");
    const std::vector<std::string> Classic = Placements(Convert(Args, "classic.pdf"));
    // Without this, two empty lists would compare equal and the test would pass having looked at
    // nothing.
    ASSERT_FALSE(Classic.empty());
    EXPECT_EQ(Placements(Convert(Archive, "archive.pdf")), Classic);
}

TEST_F(ArchiveOutputTest, AFontThatCannotBeEmbeddedFailsTheRunWithOneSentenceAndNoFile) {
    const ConverterResult R =
        Run({"ppt", "deck.ppt", "--watermark", "x", "--watermark-font", "Symbol", "--pdfa", "-o", "out.pdf"});
    EXPECT_EQ(R.Exit, 1);
    // The newline in the expected text pins the end of the sentence: nothing may follow it on the
    // same line. Other lines around it are allowed.
    EXPECT_NE(
        R.Err.find("deck.ppt was not converted, as the font Symbol cannot be embedded, which a PDF/A file requires\n"),
        std::string::npos)
        << R.Err;
    EXPECT_FALSE(fs::exists(Dir_.File("out.pdf")));
}

TEST_F(ArchiveOutputTest, BestWritesAPlainPdfAndSaysSoOnlyWhereTheDocumentCannotBeAnArchive) {
    const struct {
        const char* Font;
        bool Archive;
        const char* Told; // on standard error; empty when nothing is said
    } Cases[] = {
        {"Symbol", false,
         "deck.ppt cannot be a PDF/A file, as the font Symbol cannot be embedded, which a PDF/A file requires; it is "
         "written as a plain PDF\n"},
        {"DejaVu Sans", true, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Font);
        const ConverterResult R = Run({"ppt", "deck.ppt", "--slides-per-page", "4", "--watermark", "x",
                                       "--watermark-font", C.Font, "--pdfa=best", "-o", "out.pdf", "--yes"});
        EXPECT_EQ(R.Exit, 0) << R.Err;
        const std::string Pdf = ReadFile(Dir_.File("out.pdf"));
        // Comparing the outcome of the search with C.Archive checks both directions: the mark must
        // be present in an archive and absent from a plain PDF.
        EXPECT_EQ(Pdf.find("<pdfaid:part>2</pdfaid:part>") != std::string::npos, C.Archive);
        // The output intent is checked apart from the metadata, so a plain PDF may not keep half
        // of what makes an archive. PDF/A-2 uses the same GTS_PDFA1 name as part 1.
        EXPECT_EQ(Pdf.find("/GTS_PDFA1") != std::string::npos, C.Archive);
        // An empty Told means silence: standard error may then not mention PDF/A at all, in
        // whatever wording.
        if (*C.Told)
            EXPECT_NE(R.Err.find(C.Told), std::string::npos) << R.Err;
        else
            EXPECT_EQ(R.Err.find("PDF/A"), std::string::npos) << R.Err;
    }
}

} // namespace
} // namespace vellora::test
