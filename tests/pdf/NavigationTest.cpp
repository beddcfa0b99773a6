// SPDX-License-Identifier: GPL-3.0-or-later
// Links to places in the document and the bookmarks of the outline, as bytes and
// as real readers see them.
#include <string>

#include <gtest/gtest.h>

#include "pdf/PdfDocument.h"
#include "support/PdfTestSupport.h"

using namespace vellora;
using namespace vellora::test;

namespace {

// Two pages: a link on the first to a line of the second, and bookmarks on two
// levels, with a title outside ASCII. Written to Path.
void WriteNavigatedDocument(const std::string& Path) {
    TPDFDocument Doc(FixedTime);
    Doc.SetFileName("nav.pdf");
    Doc.SetSinkFactory([Path](const std::string&) { return std::make_unique<TPDFFileSink>(Path); });
    Quiet(Doc);
    Doc.BeginDoc();
    Doc.CurrentPage()->AddGoToLink(TRect{10, 20, 110, 40}, {1, 100});
    Doc.NewPage();
    TPDFOutlineItem Intro{"Intro", {0, {}}, {}};
    Intro.Kids.push_back({"D\xC3\xA9tail \xF0\xA0\xAE\x9F", {1, 100}, {}});
    Intro.Kids.push_back({"(Two)", {1, 200}, {}});
    Doc.Outline().Items() = {Intro, {"End", {1, {}}, {}}};
    Doc.EndDoc();
}

TEST(Navigation, LinksAndBookmarksAreWrittenAsTheirObjects) {
    TempDir Dir;
    const std::string Pdf = Dir.File("nav.pdf");
    WriteNavigatedDocument(Pdf);
    const std::string F = ReadFile(Pdf);
    // Page tree 1, page 2 with its link 3 and action 4, page 5; at the end the
    // information 6, the pages' resources and contents 7 to 10, then the outline
    // root 11 and its items in order 12 to 15 (every number handed out before the
    // first is written), the catalog 16.
    const char* const Objects[] = {
        "3 0 obj\r\n<</Type /Annot\r\n/Subtype /Link\r\n/Border []\r\n/F 0\r\n/C [1 1 0 ]\r\n"
        "/Rect [10 802 110 822]\r\n/A 4 0 R\r\n>>\r\nendobj\r\n",
        "4 0 obj\r\n<</S /GoTo /D [5 0 R /XYZ null 742 null]\r\n>>\r\nendobj\r\n",
        "11 0 obj\r\n<</Type /Outlines\r\n/First 12 0 R\r\n/Last 15 0 R\r\n/Count 4\r\n>>\r\nendobj\r\n",
        "12 0 obj\r\n<</Title (Intro)\r\n/Parent 11 0 R\r\n/Next 15 0 R\r\n/First 13 0 R\r\n/Last 14 0 R\r\n"
        "/Count 2\r\n/Dest [2 0 R /Fit]\r\n>>\r\nendobj\r\n",
        "13 0 obj\r\n<</Title <FEFF004400E9007400610069006C0020D842DF9F>\r\n/Parent 12 0 R\r\n/Next 14 0 R\r\n"
        "/Dest [5 0 R /XYZ null 742 null]\r\n>>\r\nendobj\r\n",
        "14 0 obj\r\n<</Title (\\(Two\\))\r\n/Parent 12 0 R\r\n/Prev 13 0 R\r\n"
        "/Dest [5 0 R /XYZ null 642 null]\r\n>>\r\nendobj\r\n",
        "15 0 obj\r\n<</Title (End)\r\n/Parent 11 0 R\r\n/Prev 12 0 R\r\n/Dest [5 0 R /Fit]\r\n>>\r\nendobj\r\n",
        "16 0 obj\r\n<</Type /Catalog\r\n /Pages 1 0 R\r\n/PageLayout /SinglePage\r\n/PageMode /UseNone\r\n"
        "/Outlines 11 0 R\r\n>>\r\nendobj\r\n",
    };
    for (const char* Object : Objects) EXPECT_NE(F.find(Object), std::string::npos) << Object << "\n---\n" << F;
    EXPECT_EQ(QpdfProblems(Dir, Pdf), "");
}

TEST(Navigation, RealReadersFollowTheLinkAndTheBookmarks) {
    TempDir Dir;
    const std::string Pdf = Dir.File("nav.pdf");
    WriteNavigatedDocument(Pdf);
    const std::string Outline = Dir.File("outline.txt");
    ASSERT_EQ(RunProgram({"mutool", "show", Pdf, "outline"}, Outline), 0);
    // mutool: "-" an open item with kids, "|" one without, a tab per level, the
    // title, the page and where its top lies (from the page's top, in points).
    EXPECT_EQ(ReadFile(Outline), "-\t\"Intro\"\t#page=1&view=Fit\n"
                                 "|\t\t\"D\xC3\xA9tail \xF0\xA0\xAE\x9F\"\t#page=2&zoom=nan,nan,100\n"
                                 "|\t\t\"(Two)\"\t#page=2&zoom=nan,nan,200\n"
                                 "|\t\"End\"\t#page=2&view=Fit\n");
}

TEST(Navigation, ALinkToAPageThatNeverCameAbandonsTheFile) {
    TempDir Dir;
    const std::string Pdf = Dir.File("broken.pdf");
    TPDFDocument Doc(FixedTime);
    Doc.SetFileName(Pdf);
    Quiet(Doc);
    Doc.BeginDoc();
    Doc.CurrentPage()->AddGoToLink(TRect{0, 0, 10, 10}, {3, {}});
    try {
        Doc.EndDoc();
        ADD_FAILURE() << "EndDoc wrote a link to a missing page";
    } catch (const TPDFException& E) {
        EXPECT_STREQ(E.what(), "Out of range");
    }
    EXPECT_FALSE(std::filesystem::exists(Pdf));
}

TEST(Navigation, WithoutBookmarksTheCatalogNamesNoOutline) {
    TempDir Dir;
    const std::string Pdf = Dir.File("plain.pdf");
    TPDFDocument Doc(FixedTime);
    Doc.SetFileName(Pdf);
    Quiet(Doc);
    Doc.BeginDoc();
    Doc.EndDoc();
    EXPECT_EQ(ReadFile(Pdf).find("/Outlines"), std::string::npos);
}

TEST(Navigation, TitlesAreLiteralWhenPrintableAsciiElseUtf16) {
    const struct {
        const char* Title;
        const char* Written;
    } Cases[] = {
        {"Plain title", "(Plain title)"},
        {"a(b)\\c", "(a\\(b\\)\\\\c)"},
        {"", "()"},
        {"tab\there", "<FEFF00740061006200090068006500720065>"},
        {"\xC3\xA9", "<FEFF00E9>"},
        {"\xE4\xB8\xAD", "<FEFF4E2D>"},
        {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
    };
    for (const auto& C : Cases) EXPECT_EQ(PdfTextString(C.Title), C.Written) << C.Title;
}

} // namespace
