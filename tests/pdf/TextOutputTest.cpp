// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TextTestSupport.h"

namespace vellora {
namespace {

using namespace vellora::testing;

// With no SetFont call, text comes out in resource F0 at size 8. The size goes into the matrix, so
// Tf always names size 1, and the Tm origin is the baseline, one ascent below the y that was asked
// for. Content() has already dropped the opening "q" line.
TEST(TextOutput, FirstTextSelectsTheFontAndPlacesTheAscentBoxTopLeft) {
    MemoryDocument M;
    M.Page().TextOut(10, 20, 0, "Hi");
    // 842 - 20 - 728 x 8 / 1000
    EXPECT_EQ(M.Content(), "BT\r\n8 0 0 8 10 816.176 Tm\r\n/F0 1 Tf\r\n(Hi) Tj\r\n");
    EXPECT_TRUE(M.Page().UsesText());
    ASSERT_EQ(M.Page().UsedFonts().size(), 1u);
    EXPECT_TRUE(M.Page().UsedFonts()[0]->Referenced);
}

// The text object stays open between calls, so the second TextOut writes no BT and no Tf, just its
// matrix: 842 - 40 - 5.824 = 796.176.
TEST(TextOutput, FontIsSelectedAgainOnlyWhenItChanges) {
    MemoryDocument M;
    M.Page().TextOut(10, 20, 0, "Hi");
    const std::size_t First = M.Content().size();
    M.Page().TextOut(10, 40, 0, "Hi");
    EXPECT_EQ(M.Content().substr(First), "8 0 0 8 10 796.176 Tm\r\n(Hi) Tj\r\n");

    const std::size_t Second = M.Content().size();
    M.Page().SetFont("Helvetica", 0, 8); // the same font: nothing changes
    // A new size selects the font again although the resource stays F0. The baseline follows the
    // size: 842 - 728 x 10 / 1000 = 834.72.
    M.Page().SetFont("Helvetica", 0, 10);
    M.Page().TextOut(0, 0, 0, "x");
    EXPECT_EQ(M.Content().substr(Second), "10 0 0 10 0 834.72 Tm\r\n/F0 1 Tf\r\n(x) Tj\r\n");

    // Times bold: another resource, and its own ascent.
    const std::size_t Third = M.Content().size();
    M.Page().SetFont("Times", 1, 10);
    M.Page().TextOut(0, 0, 0, "x");
    EXPECT_EQ(M.Content().substr(Third), "10 0 0 10 0 835.67 Tm\r\n/F5 1 Tf\r\n(x) Tj\r\n");
    // Helvetica at 8 and at 10 counts as one used font; Times bold is the second.
    EXPECT_EQ(M.Page().UsedFonts().size(), 2u);
}

// The PDF operator Q brings back the font that was current at the matching q. A selection made
// inside the level is lost when it closes, so the page must forget it too, or the second "a" would
// be shown with no font set.
TEST(TextOutput, ClosingTheLevelOfTheSelectionSelectsAgain) {
    MemoryDocument M;
    M.Page().SaveState();
    M.Page().TextOut(0, 0, 0, "a");
    M.Page().RestoreState();
    const std::size_t At = M.Content().size();
    M.Page().TextOut(0, 0, 0, "a");
    EXPECT_NE(M.Content().find("/F0 1 Tf", At), std::string::npos);
}

TEST(TextOutput, BytesAreShownAfterTheirReplacements) {
    const struct {
        const char* Text;
        const char* Shown;
    } Cases[] = {
        {"a\tb\nc", "(a b c) Tj"},
        {"(a)", "(\\(a\\)) Tj"},
        {"back\\slash", "(back\\\\slash) Tj"},
        {"no\xA0"
         "break",
         "(no\xA0"
         "break) Tj"}, // a standard font keeps byte 160
    };
    // Each case gets its own document, so a match cannot come from an earlier case's text.
    for (const auto& C : Cases) {
        MemoryDocument M;
        M.Page().TextOut(0, 0, 0, C.Text);
        EXPECT_NE(M.Content().find(std::string(C.Shown) + "\r\n"), std::string::npos) << M.Content();
    }
    // Empty text writes nothing, not even the BT that would open a text object.
    MemoryDocument Empty;
    Empty.Page().TextOut(0, 0, 0, "");
    EXPECT_EQ(Empty.Content(), "");
}

// The given point is the corner of the ascent box, so the baseline origin swings around (100,
// 742), 5.824 away. With angle A it lies at x = 100 + 5.824 sin A, y = 742 - 5.824 cos A; at 30
// degrees that is 102.912 and 736.9563.
TEST(TextOutput, AngleTurnsTheMatrixAboutTheTopLeftCorner) {
    const struct {
        long double Angle;
        const char* Matrix;
    } Cases[] = {
        {90, "0 8 -8 0 105.824 742 Tm"},
        {180, "-8 0 0 -8 100 747.824 Tm"},
        {30, "6.9282 4 -4 6.9282 102.912 736.9563 Tm"},
        {-45, "5.6569 -5.6569 5.6569 5.6569 95.8818 737.8818 Tm"},
    };
    for (const auto& C : Cases) {
        MemoryDocument M;
        M.Page().TextOut(100, 100, C.Angle, "A");
        // Four bytes skip "BT\r\n"; the matrix runs from there to the next line end.
        EXPECT_EQ(M.Content().substr(4, M.Content().find("\r\n", 4) - 4), C.Matrix) << double(C.Angle);
    }
}

// Unlike the font, the mode is not compared with the last one written. Setting it also opens the
// text object, even before there is any text.
TEST(TextOutput, RenderModeIsWrittenEveryTime) {
    MemoryDocument M;
    M.Page().SetTextRenderMode(1);
    M.Page().SetTextRenderMode(1);
    EXPECT_EQ(M.Content(), "BT\r\n1 Tr\r\n1 Tr\r\n");
}

TEST(TextOutput, WidthsComeFromTheFontAndCountControlBytes) {
    MemoryDocument M;
    EXPECT_EQ(M.Page().TextWidth(""), 0);
    // Helvetica at 8: "a" 556, tab 0.
    EXPECT_DOUBLE_EQ(double(M.Page().TextWidth("a\ta")), 8.896);
    // In Courier the tab counts like a letter: 3 x 600 x 10 / 1000 = 18.
    M.Page().SetFont("Courier", 0, 10);
    EXPECT_DOUBLE_EQ(double(M.Page().TextWidth("a\tb")), 18.0);
    M.Doc.Abort();

    // Page units at twice the resolution are twice as wide.
    MemoryDocument Fine;
    // The MemoryDocument constructor has already begun a document, so that one is ended first and
    // the resolution is set before the next BeginDoc.
    Fine.Doc.Abort();
    Fine.Doc.SetResolution(144);
    Fine.Doc.BeginDoc();
    // One "a" is 556 x 8 / 1000 = 4.448 points, and 144 / 72 gives two units a point.
    EXPECT_DOUBLE_EQ(double(Fine.Page().TextWidth("a")), 8.896);
}

TEST(TextOutput, TrueTypeTextMarksItsCodesAndShowsNoBreakSpaceAsSpace) {
    MemoryDocument M;
    M.Page().SetFont("DejaVu Sans", 0, 10);
    M.Page().TextOut(0, 0, 0,
                     "b\xA0"
                     "a");
    EXPECT_NE(M.Content().find("/TT1 1 Tf\r\n(b a) Tj"), std::string::npos) << M.Content();
    const TPDFFont* Font = M.Page().UsedFonts().at(0);
    // The code marked as used is the one shown, 32, not the 160 that was passed in. The range from
    // MinChar to MaxChar follows the marked codes, so it ends at "b" and not at 160.
    EXPECT_TRUE(Font->UsedChars.test(' '));
    EXPECT_FALSE(Font->UsedChars.test(160));
    EXPECT_EQ(Font->MinChar, ' ');
    EXPECT_EQ(Font->MaxChar, 'b');
    // Widths are measured on the bytes as given.
    EXPECT_NEAR(double(M.Page().TextWidth("\xA0")), Font->Widths[160] / 100.0, 1e-9);
}

// --- Automatic links -----------------------------------------------------------------

std::vector<std::string> LinkURLs(TPDFPage& Page) {
    // The casts are unchecked: call this just for pages whose annotations all carry a URL action.
    std::vector<std::string> URLs;
    for (auto& A : Page.Annotations())
        URLs.push_back(static_cast<TPDFURLAction*>(static_cast<TPDFActionAnnotation&>(*A).Action)->URL());
    return URLs;
}

TEST(TextLinks, WebAddressesAfterASpaceBecomeLinks) {
    const struct {
        const char* Text;
        long double Angle;
        std::vector<std::string> URLs;
    } Cases[] = {
        {"see http://a.b/c now", 0, {"http://a.b/c"}},
        {"http://start", 0, {"http://start"}},
        {"seehttp://glued", 0, {}},
        {"x HTTP://Loud.Case", 0, {"HTTP://Loud.Case"}},
        {"ftp://f http://h mailto:m@x", 0, {"http://h", "ftp://f", "mailto:m@x"}},
        {"ahttp://no http://yes", 0, {"http://yes"}},
        {"turned http://a", 30, {}},
        {"plain words", 0, {}},
    };
    for (const auto& C : Cases) {
        MemoryDocument M;
        M.Page().TextOut(0, 0, C.Angle, C.Text);
        EXPECT_EQ(LinkURLs(M.Page()), C.URLs) << C.Text;
    }
    MemoryDocument Off;
    Off.Doc.SetAutoCreateURL(false);
    Off.Page().TextOut(0, 0, 0, "http://a");
    EXPECT_TRUE(Off.Page().Annotations().empty());
}

TEST(TextLinks, LinkCoversTheAddressInPageUnits) {
    MemoryDocument M;
    M.Page().SetFont("Courier", 0, 10); // 6 points a character
    M.Page().TextOut(10.5, 20.5, 0, "ab http://x.y z");
    ASSERT_EQ(M.Page().Annotations().size(), 1u);
    const auto& A = *M.Page().Annotations()[0];
    // Page units: left 10.5 + 18 = 28 (cut), right 28.5 + 60 = 88, top 20,
    // bottom 20.5 + 6.93 = 27; as PDF: y = 842 - y, rounded.
    EXPECT_EQ(A.Left, 28);
    EXPECT_EQ(A.Right, 88);
    // PDF's y axis points up, so Top is the larger number: 842 - 20 = 822 against 842 - 27 = 815.
    EXPECT_EQ(A.Top, 822);
    EXPECT_EQ(A.Bottom, 815);
}

TEST(TextLinks, LinksAreWrittenAsAnnotationsWithTheirOwnActions) {
    MemoryDocument M;
    M.Page().TextOut(0, 0, 0, "go http://a)b http://c");
    M.Doc.EndDoc();
    const std::string& F = M.Bytes;
    // Page tree 1, page 2, then each link numbers its annotation and its action
    // as it is made: 3 and 4, 5 and 6.
    const std::string Annot3 = "3 0 obj\r\n<</Type /Annot\r\n/Subtype /Link\r\n/Border []\r\n/F 0\r\n"
                               "/C [1 1 0 ]\r\n/Rect [11 837 42 842]\r\n/A 4 0 R\r\n>>\r\nendobj\r\n";
    const std::string Action4 = "4 0 obj\r\n<</S /URI /URI (http://a\\)b)\r\n>>\r\nendobj\r\n";
    const std::string Action6 = "6 0 obj\r\n<</S /URI /URI (http://c)\r\n>>\r\nendobj\r\n";
    EXPECT_NE(F.find(Annot3), std::string::npos) << F;
    EXPECT_NE(F.find("/A 6 0 R"), std::string::npos);
    EXPECT_NE(F.find("/Annots [\r\n3 0 R\r\n5 0 R\r\n]"), std::string::npos);
    // Annotations before the page's resources; actions after the pages.
    EXPECT_LT(F.find(Annot3), F.find("<< /ProcSet"));
    // The line end in the pattern keeps it from matching "/Type /Pages", the page tree.
    EXPECT_GT(F.find(Action4), F.find("/Type /Page\r\n"));
    EXPECT_LT(F.find(Action4), F.find(Action6));
}

TEST(TextLinks, AddressesAreWrittenInSevenBitAscii) {
    struct Case {
        const char* URL;
        const char* Written;
    };
    const Case Cases[] = {
        // All ASCII: the bytes of before, escapes included; "%" itself is kept.
        {"http://a.example/x?q=1&r=%20(2)", "(http://a.example/x?q=1&r=%20\\(2\\))"},
        // Two-, three- and four-byte characters, each byte of their UTF-8.
        {"http://caf\xC3\xA9.example/", "(http://caf%C3%A9.example/)"},
        {"https://\xE4\xBE\x8B.jp/\xE3\x83\x91", "(https://%E4%BE%8B.jp/%E3%83%91)"},
        {"http://x/\xF0\xA0\xAE\x9F", "(http://x/%F0%A0%AE%9F)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.URL);
        MemoryDocument M;
        M.Page().AddURLLink(TRect{0, 0, 10, 10}, C.URL);
        M.Doc.EndDoc();
        EXPECT_NE(M.Bytes.find(std::string("/S /URI /URI ") + C.Written + "\r\n"), std::string::npos) << M.Bytes;
        const std::size_t Action = M.Bytes.find("/S /URI");
        const std::size_t End = M.Bytes.find("endobj", Action);
        // Looks at the whole rest of the action object, so a raw byte beside the expected string
        // would be noticed as well.
        for (std::size_t I = Action; I < End; ++I) EXPECT_LT(static_cast<unsigned char>(M.Bytes[I]), 0x80) << I;
    }
}

// Corners given in either order make the same rectangle: y 5 becomes 842 - 5 = 837 and y 50
// becomes 792. The two links share the address text but not the action object.
TEST(TextLinks, ReversedRectanglesAreNormalised) {
    MemoryDocument M;
    TPDFActionAnnotation* A = M.Page().AddURLLink(TRect{100, 50, 10, 5}, "http://r");
    TPDFActionAnnotation* B = M.Page().AddURLLink(TRect{10, 5, 100, 50}, "http://r");
    EXPECT_EQ(std::vector<int>({A->Left, A->Top, A->Right, A->Bottom}),
              std::vector<int>({B->Left, B->Top, B->Right, B->Bottom}));
    EXPECT_EQ(std::vector<int>({B->Left, B->Top, B->Right, B->Bottom}), std::vector<int>({10, 837, 100, 792}));
    EXPECT_NE(A->Action, B->Action);

    // Far outside the page at a coarse resolution: the edges stop at the
    // range of a coordinate instead of wrapping.
    MemoryDocument Coarse;
    Coarse.Doc.Abort();
    Coarse.Doc.SetResolution(1);
    Coarse.Doc.BeginDoc();
    // One unit is 72 points here, so the edges would lie at 144,000,000,000 either way, far beyond
    // an int.
    TPDFActionAnnotation* Far = Coarse.Page().AddURLLink(TRect{-2000000000, 0, 2000000000, 1}, "http://far");
    EXPECT_EQ(Far->Left, std::numeric_limits<int>::min());
    EXPECT_EQ(Far->Right, std::numeric_limits<int>::max());
}

// The refusal must come before anything is registered: neither the page's annotations nor the
// document's actions may keep a half-made link. ADD_FAILURE is reached when no exception was
// thrown.
TEST(TextLinks, RefusedLinksLeaveNothingBehind) {
    MemoryDocument M;
    try {
        M.Page().AddURLLink(TRect{0, 0, 1, 1}, "");
        ADD_FAILURE();
    } catch (const TPDFException& E) {
        EXPECT_STREQ(E.what(), "URL cannot be empty");
    }
    EXPECT_TRUE(M.Page().Annotations().empty());
    EXPECT_EQ(M.Doc.Actions().Count(), 0);
    try {
        TPDFActionAnnotation::Create(nullptr);
        ADD_FAILURE();
    } catch (const TPDFException& E) {
        EXPECT_STREQ(E.what(), "Annotation must have TPDFPage as owner");
    }
    // The setter refuses an empty address by itself, also for an action that belongs to no
    // document.
    TPDFURLAction Action;
    EXPECT_THROW(Action.SetURL(""), TPDFException);
}

TEST(TextLinks, AnnotationFlagsAndColourAreWrittenAsSet) {
    MemoryDocument M;
    TPDFActionAnnotation* A = TPDFActionAnnotation::Create(&M.Page());
    EXPECT_EQ(A->Border, "[0 0 1]");
    // 65535 is 0x00FFFF with red in the lowest byte: red and green full, blue none.
    EXPECT_EQ(A->Color, 65535u);
    A->Flags = 0xFF;
    // Just the low seven bits of the flags are kept, so 0xFF reads back as 0x7F and is written as
    // 127.
    EXPECT_EQ(A->GetFlags(), 0x7F);
    A->Color = 0x0080FF; // red 255, green 128, blue 0
    auto Action = std::make_unique<TPDFURLAction>();
    Action->SetURL("http://c");
    // The annotation takes over the action; the local pointer is empty afterwards.
    A->SetAction(std::move(Action));
    M.Doc.EndDoc();
    // Each colour byte is divided by 255: 128 / 255 = 0.50196, written as 0.502 once rounded to
    // four decimals and freed of its trailing zero.
    EXPECT_NE(M.Bytes.find("/Border [0 0 1]\r\n/F 127\r\n/C [1 0.502 0 ]"), std::string::npos) << M.Bytes;
}

} // namespace
} // namespace vellora
