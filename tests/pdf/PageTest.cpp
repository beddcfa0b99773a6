// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"
#include "support/PdfTestSupport.h"

using namespace vellora;
using namespace vellora::test;

namespace {

// A printing document with one small colour image, for drawing on its first page.
class PageFixture : public ::testing::Test {
protected:
    // The document is set up but not begun, because each test picks its resolution in Begin.
    void SetUp() override {
        WriteFile(Dir_.File("pic.jpg"), MakeJpeg({}));
        Doc_.SetFileName(Dir_.File("out.pdf"));
        Quiet(Doc_);
    }
    // Starts the document and adds the picture as image 0. The resolution has to be set before
    // BeginDoc, which creates the first page. A test may call this again once the document has
    // been aborted, and the picture is image 0 again.
    TPDFPage& Begin(int Resolution = 72) {
        Doc_.SetResolution(Resolution);
        Doc_.BeginDoc();
        Doc_.AddImageFromFile(Dir_.File("pic.jpg"));
        return *Doc_.CurrentPage();
    }
    // The content lines added since the page's own "q".
    static std::vector<std::string> DrawnLines(const TPDFPage& Page) {
        std::vector<std::string> Out;
        const std::string& C = Page.Content();
        for (std::size_t Start = 0; Start < C.size();) {
            // Every content line has to end in CRLF, the last one too: Start then lands exactly on
            // C.size() and the loop stops.
            const std::size_t End = C.find("\r\n", Start);
            Out.push_back(C.substr(Start, End - Start));
            Start = End + 2;
        }
        // The page opens its own graphics state before anything is drawn. It is checked and
        // dropped here, so expected lines hold only what the test caused; at() throws if the page
        // is empty.
        EXPECT_EQ(Out.at(0), "q");
        Out.erase(Out.begin());
        return Out;
    }

    // Declared before Doc_ and so destroyed after it, which keeps the directory there for as long
    // as the document that writes into it.
    TempDir Dir_;
    TPDFDocument Doc_{FixedTime};
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(PageFixture, CanvasOperationsWriteTheseLines) {
    const struct {
        const char* Name;
        std::function<void(TPDFPage&)> Draw;
        Lines Expected;
    } Cases[] = {
        {"fill colour", [](TPDFPage& P) { P.SetFillColor(1, 0.5L, 0); }, {"1 0.5 0 rg"}},
        {"stroke colour, unclamped", [](TPDFPage& P) { P.SetStrokeColor(0.2L, 1.5L, -0.25L); }, {"0.2 1.5 -0.25 RG"}},
        {"colour keeps the text object open",
         [](TPDFPage& P) {
             // The second BeginText finds the text object still open and writes no second BT. An
             // ET before the colour would show up as two more lines.
             P.BeginText();
             P.SetFillColor(1, 0, 0);
             P.BeginText();
         },
         {"BT", "1 0 0 rg"}},
        {"translate ends the text object",
         [](TPDFPage& P) {
             // PDF does not allow cm inside a text object, so Translate has to write ET first.
             P.BeginText();
             P.Translate(30, 400);
         },
         {"BT", "ET", "1 0 0 1 30 400 cm"}},
        {"rotate turns counter-clockwise", [](TPDFPage& P) { P.Rotate(90); }, {"0 1 -1 0 0 0 cm"}},
        {"save ends text, restore closes",
         [](TPDFPage& P) {
             // A text object may not span q or Q either, so SaveState closes it before it writes
             // q.
             P.BeginText();
             P.SaveState();
             P.RestoreState();
         },
         {"BT", "ET", "q", "Q"}},
        {"unmatched restore writes nothing",
         [](TPDFPage& P) {
             // The page's own q is not the caller's to close: RestoreState leaves it alone, and
             // EndText without an open text object is silent.
             P.RestoreState();
             P.EndText();
         },
         {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPDFDocument Doc(FixedTime);
        Quiet(Doc);
        Doc.SetFileName(Dir_.File("canvas.pdf"));
        Doc.BeginDoc();
        TPDFPage& Page = *Doc.CurrentPage();
        C.Draw(Page);
        EXPECT_EQ(DrawnLines(Page), C.Expected);
        // Only the page's own level may be left, including after the unmatched restore.
        EXPECT_EQ(Page.Depth(), 1);
        Doc.Abort();
    }
}

// At 144 dpi a page unit is half a point, so A4 with its 595 x 842 points measures 1190 x 1684
// units. Y runs down from the top in page units and up from the bottom in PDF: 842 - 20 / 2 = 832.
TEST_F(PageFixture, ToPDFConvertsUnitsAndFlipsY) {
    TPDFPage& Page = Begin(144);
    EXPECT_EQ(Page.Width(), 1190);
    EXPECT_EQ(Page.Height(), 1684);
    EXPECT_EQ(Page.ToPDFY(20), 832);
    EXPECT_EQ(Page.ToPDFX(144), 72);
    // Nothing has been drawn, yet the page counts as started after these conversions. A Y worked
    // out from one page height would be wrong for another.
    EXPECT_TRUE(Page.Started());
    Doc_.Abort();

    TPDFPage& Plain = Begin(72);
    EXPECT_EQ(Plain.Width(), 595);
    EXPECT_EQ(Plain.Height(), 842);
    EXPECT_EQ(Plain.ToPDFY(20), 822);
}

// Size code and orientation are kept apart, so the order of the two setters must not matter. A
// code picks the portrait measures and landscape swaps them: 842 x 1190 becomes 1190 x 842.
// Setting a different width or height turns the code into 0.
TEST_F(PageFixture, SizeAndOrientationInEitherOrder) {
    const struct {
        const char* Name;
        std::function<void(TPDFPage&)> Set;
        int WidthPt, HeightPt, PageSize;
    } Cases[] = {
        {"A3 then landscape",
         [](TPDFPage& P) {
             P.SetPageSize(3);
             P.SetOrientation(1);
         },
         1190, 842, 3},
        {"landscape then A3",
         [](TPDFPage& P) {
             P.SetOrientation(1);
             P.SetPageSize(3);
         },
         1190, 842, 3},
        {"landscape then portrait",
         [](TPDFPage& P) {
             // Going back to portrait restores 595 x 842 and keeps code 2.
             P.SetOrientation(1);
             P.SetOrientation(0);
         },
         595, 842, 2},
        {"letter", [](TPDFPage& P) { P.SetPageSize(1); }, 612, 792, 1},
        {"No. 11 envelope landscape",
         [](TPDFPage& P) {
             P.SetOrientation(1);
             P.SetPageSize(19);
         },
         747, 324, 19},
        {"code 0 keeps the size",
         [](TPDFPage& P) {
             // Code 5 gives 516 x 728; code 0 then replaces only the code.
             P.SetPageSize(5);
             P.SetPageSize(0);
         },
         516, 728, 0},
        {"unknown code keeps the size but applies the orientation",
         [](TPDFPage& P) {
             // The page is 900 x 842 after SetWidth. Code 25 brings no measures of its own, but
             // portrait is applied again and puts the shorter side across: 842 x 900.
             P.SetWidth(900);
             P.SetPageSize(25);
         },
         842, 900, 25},
        {"custom width", [](TPDFPage& P) { P.SetWidth(400); }, 400, 842, 0},
        {"same height changes nothing", [](TPDFPage& P) { P.SetHeight(842); }, 595, 842, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPDFPage& Page = Begin();
        C.Set(Page);
        EXPECT_EQ(Page.WidthPt(), C.WidthPt);
        EXPECT_EQ(Page.HeightPt(), C.HeightPt);
        EXPECT_EQ(Page.PageSize(), C.PageSize);
        // Ends this run so that Begin can start the same document afresh for the next case.
        Doc_.Abort();
    }
}

TEST_F(PageFixture, HeightAtResolution144IsInPageUnits) {
    TPDFPage& Page = Begin(144);
    // 1684 units at 144 dpi are 1684 * 72 / 144 = 842 points.
    Page.SetHeight(1684);
    EXPECT_EQ(Page.HeightPt(), 842);
    // The code becomes 0 although the page is still 842 points high.
    EXPECT_EQ(Page.PageSize(), 0);
    Page.SetWidth(1000);
    EXPECT_EQ(Page.WidthPt(), 500);
    EXPECT_EQ(Page.Width(), 1000);
}

TEST_F(PageFixture, SizeIsFixedOnceDrawingStarted) {
    const std::function<void(TPDFPage&)> Setters[] = {
        [](TPDFPage& P) { P.SetPageSize(3); },
        [](TPDFPage& P) { P.SetOrientation(1); },
        [](TPDFPage& P) { P.SetWidth(100); },
        [](TPDFPage& P) { P.SetHeight(100); },
    };
    for (const auto& Set : Setters) {
        TPDFPage& Page = Begin();
        // The size must not be zero, or the image would be skipped and the page not started.
        Page.DrawImage(0, 1, 1, 10, 10);
        try {
            Set(Page);
            ADD_FAILURE() << "size changed after drawing";
        } catch (const TPDFException& E) {
            EXPECT_STREQ(E.what(), "Page in progress");
        }
        // A refused setter must leave everything as it was, so it has to check before it stores.
        EXPECT_EQ(Page.WidthPt(), 595);
        EXPECT_EQ(Page.HeightPt(), 842);
        EXPECT_EQ(Page.PageSize(), 2);
        EXPECT_EQ(Page.Orientation(), 0);
        Doc_.Abort();
    }
}

// The size of the angle decides, not its sign: 0.0005 writes no rotation, while -0.002 writes one
// even though it rounds to the identity matrix. The image's lower edge lies at 842 - 20 - 50 =
// 772. Each cm applies before the ones written earlier, so the unit square is scaled, then turned
// about its lower-left corner, then moved.
TEST_F(PageFixture, DrawImageRotatesOnlyBeyondAThousandthOfADegree) {
    const struct {
        long double Angle;
        Lines Expected;
    } Cases[] = {
        {0.0005L, {"q", "1 0 0 1 10 772 cm", "100 0 0 50 0 0 cm", "/Im0 Do", "Q"}},
        {30, {"q", "1 0 0 1 10 772 cm", "0.866 0.5 -0.5 0.866 0 0 cm", "100 0 0 50 0 0 cm", "/Im0 Do", "Q"}},
        {-0.002L, {"q", "1 0 0 1 10 772 cm", "1 0 0 1 0 0 cm", "100 0 0 50 0 0 cm", "/Im0 Do", "Q"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<double>(C.Angle));
        TPDFPage& Page = Begin();
        Page.DrawImage(0, 10, 20, 100, 50, C.Angle);
        EXPECT_EQ(DrawnLines(Page), C.Expected);
        EXPECT_EQ(Page.Depth(), 1);
        Doc_.Abort();
    }
}

TEST_F(PageFixture, ImagePlacementEdgeCases) {
    TPDFPage& Page = Begin(144);
    // Zero width or height draws nothing and does not start the page.
    Page.DrawImage(0, 10, 10, 0, 50);
    Page.DrawImage(0, 10, 10, 50, 0);
    EXPECT_TRUE(DrawnLines(Page).empty());
    EXPECT_FALSE(Page.Started());
    EXPECT_TRUE(Page.UsedImages().empty());

    // With one image loaded only index 0 exists; these are its two neighbours.
    for (int Bad : {-1, 1}) {
        try {
            Page.DrawImage(Bad, 0, 0, 10, 10);
            ADD_FAILURE() << "index " << Bad << " accepted";
        } catch (const TPDFException& E) {
            EXPECT_STREQ(E.what(), "Out of range");
        }
    }
    // The index is checked before the first q is written, so a refused call leaves no half-drawn
    // image.
    EXPECT_TRUE(DrawnLines(Page).empty());

    // Page units at 144 dpi are halved; the same image twice is one resource.
    Page.DrawImage(0, 20, 40, 200, 100);
    Page.DrawImage(0, 0, 0, 20, 20);
    // The first image has its lower edge at 842 - (40 + 100) / 2 = 772, the second at 842 - 20 / 2
    // = 832.
    EXPECT_EQ(DrawnLines(Page), (Lines{"q", "1 0 0 1 10 772 cm", "100 0 0 50 0 0 cm", "/Im0 Do", "Q", "q",
                                       "1 0 0 1 0 832 cm", "10 0 0 10 0 0 cm", "/Im0 Do", "Q"}));
    EXPECT_EQ(Page.UsedImages().size(), 1u);
    EXPECT_TRUE(Page.UsesImageC());
    EXPECT_FALSE(Page.UsesImageB());
    Doc_.EndDoc();
    const std::string Text = ReadFile(Dir_.File("out.pdf"));
    EXPECT_NE(Text.find(" /XObject <<\r\n/Im0 4 0 R\r\n>>\r\n>>\r\n"), std::string::npos);
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("out.pdf")), "");
}

TEST_F(PageFixture, WritingClosesEveryLevelAndTextObjectLeftOpen) {
    TPDFPage& Page = Begin();
    Page.SaveState();
    Page.SaveState();
    Page.BeginText();
    // The page's own level and the two saved here.
    EXPECT_EQ(Page.Depth(), 3);
    Doc_.EndDoc();
    const std::string Text = ReadFile(Dir_.File("out.pdf"));
    // Three q lines and three Q lines take 3 bytes each, BT and ET 4 each: 18 + 8 = 26. The CRLF
    // before endstream is not counted. ET has to come before the first Q.
    EXPECT_NE(Text.find("<</Length 26\r\n>>\r\nstream\r\nq\r\nq\r\nq\r\nBT\r\nET\r\nQ\r\nQ\r\nQ\r\n\r\nendstream"),
              std::string::npos);
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("out.pdf")), "");
}
