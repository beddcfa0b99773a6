// SPDX-License-Identifier: GPL-3.0-or-later
// Word documents through the real office bridge: page set-up, pictures, faults.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "support/OfficeTestSupport.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;

// Share of dark pixels in a rectangle of a bitmap.
double Ink(const Picture& B, int X0, int Y0, int X1, int Y1) {
    int Dark = 0, All = 0;
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X, ++All) {
            const auto* P = &B.Rgb[(static_cast<std::size_t>(Y) * B.Width + X) * 3];
            Dark += (P[0] + P[1] + P[2]) < 384;
        }
    return All ? static_cast<double>(Dark) / All : 0;
}

class WordDocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scratch = FreshFolder("word-doc");
        Bridge = StartTestOffice(Scratch + "office/").release();
    }
    static void TearDownTestSuite() {
        delete Bridge;
        Bridge = nullptr;
        fs::remove_all(Scratch);
    }
    // A private copy, so lock files and changes would show beside it.
    static std::string Copy(const std::string& Fixture, const std::string& As) {
        fs::create_directories(Scratch + "docs");
        const std::string Path = Scratch + "docs/" + As;
        fs::copy_file(OfficeFixtures + Fixture, Path, fs::copy_options::overwrite_existing);
        return Path;
    }
    static inline std::string Scratch;
    static inline LibreOfficeBridge* Bridge = nullptr;
};

// Portrait and landscape sections and a header: each page's set-up comes from the
// page style that applies to it, with Word's margins (the header inside the top one).
TEST_F(WordDocumentTest, ReadsEachPagesSetUp) {
    auto Doc = Bridge->OpenTextDocument(Copy("word-sections.doc", "sections.doc"));
    ASSERT_EQ(Doc->PageCount(), 4);
    struct Expected {
        float W, H, L, T, R, B;
        bool Landscape;
    };
    const Expected Pages[] = {
        {595.3f, 841.9f, 72, 72, 72, 72, false},
        {595.3f, 841.9f, 72, 72, 72, 72, false},
        {841.9f, 595.3f, 72, 72, 72, 72, true},
        {595.3f, 841.9f, 72, 108, 72, 72, false},
    };
    for (int I = 1; I <= 4; ++I) {
        SCOPED_TRACE("page " + std::to_string(I));
        const TextPageSetup S = Doc->PageSetup(I);
        const Expected& E = Pages[I - 1];
        EXPECT_FLOAT_EQ(S.PageWidth, E.W);
        EXPECT_FLOAT_EQ(S.PageHeight, E.H);
        EXPECT_FLOAT_EQ(S.LeftMargin, E.L);
        EXPECT_FLOAT_EQ(S.TopMargin, E.T);
        EXPECT_FLOAT_EQ(S.RightMargin, E.R);
        EXPECT_FLOAT_EQ(S.BottomMargin, E.B);
        EXPECT_EQ(S.Landscape, E.Landscape);
    }
    EXPECT_THROW(Doc->PageSetup(0), OfficeError);
    EXPECT_THROW(Doc->PageSetup(5), OfficeError);
}

// Mirrored margins: the wide inside margin is on the left of odd pages and on the
// right of even ones, where the office lays the text out.
TEST_F(WordDocumentTest, MirroredPagesSwapTheirSideMargins) {
    auto Doc = Bridge->OpenTextDocument(Copy("word-mirrored.doc", "mirrored.doc"));
    ASSERT_EQ(Doc->PageCount(), 2);
    EXPECT_FLOAT_EQ(Doc->PageSetup(1).LeftMargin, 108);
    EXPECT_FLOAT_EQ(Doc->PageSetup(1).RightMargin, 36);
    EXPECT_FLOAT_EQ(Doc->PageSetup(2).LeftMargin, 36);
    EXPECT_FLOAT_EQ(Doc->PageSetup(2).RightMargin, 108);
    // Each text area starts with its page's text, a 20-point band (18 pixels at
    // this size) in from the picture's edges.
    for (int I = 1; I <= 2; ++I) {
        const Picture P = Doc->TextAreaPicture(I, 451, 698);
        EXPECT_GT(Ink(P, 18, 18, 78, 34), 0.05) << I;
        EXPECT_EQ(Ink(P, 0, 0, 451, 16), 0) << I;
        EXPECT_EQ(Ink(P, 0, 0, 16, 698), 0) << I;
    }
}

// The text-area picture holds the page's text 20 points in from its top-left
// corner, what the band around the text area shows being blank margin here; the
// whole-page picture has the margins around it. Both come out at exactly the asked
// size.
TEST_F(WordDocumentTest, PicturesPagesAtTheAskedSize) {
    auto Doc = Bridge->OpenTextDocument(Copy("word-sections.doc", "pictures.doc"));
    // The text area of 451.3 x 697.9 points with its band is 491.3 x 737.9 points:
    // about one pixel a point at this size.
    const Picture Text = Doc->TextAreaPicture(1, 481, 744);
    ASSERT_EQ(Text.Width, 481);
    ASSERT_EQ(Text.Height, 744);
    // First line ("PAGEONE ...") starts at the text area's top-left; the band and
    // the lower half are blank.
    EXPECT_GT(Ink(Text, 20, 20, 220, 40), 0.05);
    EXPECT_EQ(Ink(Text, 0, 0, 481, 18), 0);
    EXPECT_EQ(Ink(Text, 0, 0, 18, 744), 0);
    EXPECT_EQ(Ink(Text, 0, 400, 481, 744), 0);

    const Picture Landscape = Doc->TextAreaPicture(3, 600, 400);
    EXPECT_EQ(Landscape.Width, 600);
    EXPECT_GT(Ink(Landscape, 15, 15, 300, 40), 0.02);

    const Picture Whole = Doc->PagePicture(1, 460, 643);
    ASSERT_EQ(Whole.Width, 460);
    ASSERT_EQ(Whole.Height, 643);
    // 72-point margins are 55 pixels across and 54 down at this size: blank.
    EXPECT_EQ(Ink(Whole, 0, 0, 460, 50), 0);
    EXPECT_EQ(Ink(Whole, 0, 0, 50, 643), 0);
    EXPECT_GT(Ink(Whole, 55, 55, 200, 70), 0.02);

    EXPECT_THROW(Doc->TextAreaPicture(1, 0, 10), OfficeError);
    EXPECT_THROW(Doc->PagePicture(9, 10, 10), OfficeError);
}

// Margins narrower than the band: the band reaches past the page's edge, and that
// part of the picture is blank, so the text area still starts 20 points in.
TEST_F(WordDocumentTest, TheBandPastANarrowMarginIsBlank) {
    auto Doc = Bridge->OpenTextDocument(Copy("word-edges.doc", "edges.doc"));
    ASSERT_EQ(Doc->PageCount(), 3);
    const TextPageSetup S = Doc->PageSetup(3);
    EXPECT_FLOAT_EQ(S.LeftMargin, 10);
    EXPECT_FLOAT_EQ(S.TopMargin, 10);
    // One pixel a point: the page's edge lies 10 pixels in, the text area's (and
    // its black bar's) 20.
    const int W = static_cast<int>(S.PageWidth - 20 + 40), H = static_cast<int>(S.PageHeight - 20 + 40);
    const Picture P = Doc->TextAreaPicture(3, W, H);
    EXPECT_EQ(Ink(P, 0, 0, W, 19), 0);
    EXPECT_EQ(Ink(P, 0, 0, 19, H), 0);
    EXPECT_GT(Ink(P, 21, 21, 100, 40), 0.95);
    EXPECT_GT(Ink(P, W - 100, 21, W - 21, 40), 0.95);
}

// A blank page the layout inserts (a section that must start on a right page,
// after a landscape page) is left out, as the office's own export leaves it out:
// the pages are the landscape page and the page after it, each with its own set-up.
TEST_F(WordDocumentTest, BlankPagesTheLayoutInsertsAreLeftOut) {
    for (const char* Fixture : {"word-blank-page.doc", "word-blank-page.fodt"}) {
        SCOPED_TRACE(Fixture);
        auto Doc = Bridge->OpenTextDocument(Copy(Fixture, std::string("blank-") + Fixture));
        ASSERT_EQ(Doc->PageCount(), 2);
        struct Expected {
            float W, H, L, T, R, B;
            bool Landscape;
        };
        const Expected Pages[] = {
            {841.9f, 595.3f, 72, 72, 72, 72, true},
            {595.3f, 841.9f, 108, 36, 72, 36, false},
        };
        for (int I = 1; I <= 2; ++I) {
            SCOPED_TRACE("page " + std::to_string(I));
            const TextPageSetup S = Doc->PageSetup(I);
            const Expected& E = Pages[I - 1];
            EXPECT_FLOAT_EQ(S.PageWidth, E.W);
            EXPECT_FLOAT_EQ(S.PageHeight, E.H);
            EXPECT_FLOAT_EQ(S.LeftMargin, E.L);
            EXPECT_FLOAT_EQ(S.TopMargin, E.T);
            EXPECT_FLOAT_EQ(S.RightMargin, E.R);
            EXPECT_FLOAT_EQ(S.BottomMargin, E.B);
            EXPECT_EQ(S.Landscape, E.Landscape);
        }
        EXPECT_GT(Ink(Doc->TextAreaPicture(2, 415, 770), 20, 20, 200, 40), 0.02);
    }
}

// Every text format the office detects opens as the same document: the twins of
// word-sections.doc, made from its flat source by the office's export filters,
// lay out into the same pages. Word 6 and 95 files (read, never written, by the
// office) open too.
// Each page's words in reading order, boxed where the page shows them: the
// document's margins are 144 points left and 126 top.
TEST_F(WordDocumentTest, GivesEachPagesWordsInReadingOrder) {
    auto Doc = Bridge->OpenTextDocument(Copy("word-text-layer.doc", "layer.doc"));
    ASSERT_EQ(Doc->PageCount(), 2);
    const std::string Wanted[] = {"Quarterly Jumping The quick brown fox jumps over the lazy dog.",
                                  "Plywood Second page closes the report."};
    for (int Page = 1; Page <= 2; ++Page) {
        SCOPED_TRACE("page " + std::to_string(Page));
        const PageWords Words = Doc->Words(Page);
        EXPECT_NEAR(Words.PageWidth, 595.3, 0.5);
        EXPECT_NEAR(Words.PageHeight, 841.9, 0.5);
        std::string Text;
        for (const TextWord& W : Words.Words) Text += (Text.empty() ? "" : " ") + W.Text;
        EXPECT_EQ(Text, Wanted[Page - 1]);
        ASSERT_FALSE(Words.Words.empty());
        EXPECT_NEAR(Words.Words.front().X, 144, 2);
        EXPECT_NEAR(Words.Words.front().Y, 126, 3);
    }
    ExpectOfficeError([&] { Doc->Words(3); }, "Page 3 does not exist");
}

TEST_F(WordDocumentTest, OpensEveryTextFormat) {
    std::vector<TextPageSetup> Expected;
    {
        auto Doc = Bridge->OpenTextDocument(Copy("word-sections.doc", "twin.doc"));
        for (int I = 1; I <= Doc->PageCount(); ++I) Expected.push_back(Doc->PageSetup(I));
    }
    ASSERT_EQ(Expected.size(), 4u);
    for (const char* Twin : {"word-sections.docx", "word-sections.rtf", "word-sections.odt", "word-sections.fodt"}) {
        SCOPED_TRACE(Twin);
        auto Doc = Bridge->OpenTextDocument(Copy(Twin, std::string("twin-") + Twin));
        ASSERT_EQ(Doc->PageCount(), 4);
        for (int I = 1; I <= 4; ++I) {
            const TextPageSetup S = Doc->PageSetup(I), &E = Expected[static_cast<std::size_t>(I - 1)];
            EXPECT_FLOAT_EQ(S.PageWidth, E.PageWidth) << I;
            EXPECT_FLOAT_EQ(S.PageHeight, E.PageHeight) << I;
            EXPECT_FLOAT_EQ(S.LeftMargin, E.LeftMargin) << I;
            EXPECT_FLOAT_EQ(S.TopMargin, E.TopMargin) << I;
            EXPECT_FLOAT_EQ(S.RightMargin, E.RightMargin) << I;
            EXPECT_FLOAT_EQ(S.BottomMargin, E.BottomMargin) << I;
            EXPECT_EQ(S.Landscape, E.Landscape) << I;
        }
        EXPECT_GT(Ink(Doc->TextAreaPicture(1, 481, 744), 20, 20, 220, 40), 0.05);
    }
    auto Old = Bridge->OpenTextDocument(Copy("word6.doc", "word6.doc"));
    EXPECT_EQ(Old->PageCount(), 1);
    EXPECT_GT(Ink(Old->TextAreaPicture(1, 481, 744), 20, 20, 220, 40), 0.02);
}

// A comment makes the view build a window the -nogui office lacks, which used to
// abort it; the document opens and the office lives on. So does a comment in a
// document that records changes, where removing it only marked it deleted.
TEST_F(WordDocumentTest, ADocumentWithACommentOpensAndTheOfficeLivesOn) {
    for (const char* Fixture : {"word-comment.doc", "word-comment-tracked.doc", "word-comment-tracked.fodt"}) {
        SCOPED_TRACE(Fixture);
        auto Doc = Bridge->OpenTextDocument(Copy(Fixture, std::string("comment-") + Fixture));
        const int Office = Bridge->OfficePid();
        ASSERT_EQ(Doc->PageCount(), 1);
        EXPECT_GT(Ink(Doc->TextAreaPicture(1, 481, 744), 20, 20, 220, 40), 0.05);
        Doc.reset();
        EXPECT_EQ(Bridge->OpenTextDocument(Copy("word-sections.doc", "next.doc"))->PageCount(), 4);
        EXPECT_EQ(Bridge->OfficePid(), Office);
    }
}

TEST_F(WordDocumentTest, LeavesTheSourceUntouchedAndUnlocked) {
    const std::string Path = Copy("word-sections.doc", "untouched.doc");
    const std::string Before = ReadAll(Path);
    const auto Stamp = fs::last_write_time(Path);
    {
        auto Doc = Bridge->OpenTextDocument(Path);
        Doc->TextAreaPicture(2, 100, 100);
        EXPECT_FALSE(fs::exists(Scratch + "docs/.~lock.untouched.doc#"));
        Doc->Close();
    }
    EXPECT_EQ(ReadAll(Path), Before);
    EXPECT_EQ(fs::last_write_time(Path), Stamp);
    for (const auto& E : fs::directory_iterator(Scratch + "docs"))
        EXPECT_FALSE(E.path().filename().string().starts_with(".~lock")) << E.path();
}

// Files that are no readable Word document are refused with one sentence naming
// them and the cause (never a path of the office's own), and the office stays
// usable for the next document.
TEST_F(WordDocumentTest, RefusesWhatIsNoWordDocumentSayingWhy) {
    const std::string Good = ReadAll(OfficeFixtures + "word-sections.doc");
    std::mt19937 Random(6);
    std::string Noise(8192, '\0');
    for (auto& C : Noise) C = static_cast<char>(Random());
    fs::create_directories(Scratch + "docs");
    struct Case {
        std::string Name, Bytes, Says;
    };
    const Case Cases[] = {
        {"corrupt.doc", OverwrittenAfterHeader(Good), " is damaged"},
        {"truncated.doc", Good.substr(0, Good.size() / 3), " is damaged"},
        {"random.doc", Noise, " is not a Word document"},
        {"text.doc", "Plain text, one line of it.\n", " is not a Word document"},
        {"sheet.doc", FlatSpreadsheet, " is not a Word document"},
        {"empty.doc", "", " is empty, not a Word document"},
        {"presentation.doc", FlatPresentation, " is a presentation, not a Word document"},
        {"slides.doc", ReadAll(OfficeFixtures + "slides1.ppt"), " is a presentation, not a Word document"},
        {"protected.doc", ReadAll(OfficeFixtures + "word-protected.doc"), " is password-protected"},
        {"protected.docx", ReadAll(OfficeFixtures + "word-protected.docx"), " is password-protected"},
        {"protected.odt", ReadAll(OfficeFixtures + "word-protected.odt"), " is password-protected"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = Scratch + "docs/" + C.Name;
        WriteAll(Path, C.Bytes);
        try {
            Bridge->OpenTextDocument(Path);
            ADD_FAILURE() << "opened";
        } catch (const OfficeError& E) {
            const std::string Message = E.what();
            EXPECT_TRUE(Message.starts_with(Path + C.Says)) << Message;
            EXPECT_EQ(Message.find("vellora-office"), std::string::npos) << Message;
        }
    }
    ExpectOfficeError([&] { Bridge->OpenTextDocument(Scratch + "docs/missing.doc"); }, "missing.doc");
    EXPECT_EQ(Bridge->OpenTextDocument(Copy("word-sections.doc", "after.doc"))->PageCount(), 4);
}

TEST_F(WordDocumentTest, ShutdownLeavesNoOfficeProcess) {
    LibreOfficeBridge Own([] {
        OfficeOptions O;
        O.RootFolder = Scratch + "own-office/";
        return O;
    }());
    Own.OpenTextDocument(Copy("word-sections.doc", "own.doc"))->PageCount();
    const int Pid = Own.OfficePid();
    ASSERT_GT(Pid, 0);
    Own.Shutdown();
    EXPECT_EQ(Own.OfficePid(), -1);
    EXPECT_NE(::kill(Pid, 0), 0);
}

} // namespace
} // namespace vellora::test
