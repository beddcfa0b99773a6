// SPDX-License-Identifier: GPL-3.0-or-later
// Links and bookmarks end to end: the built command line on documents laid out by
// the real office, read back by real readers (mutool for links and the outline,
// pdftotext for the words the links must cover), on picture pages and on the
// office's own vector pages.
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureConversion.h"
#include "support/ConverterRun.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// Points from the page's top-left corner.
struct Area {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

struct Link {
    int Page = 0;
    Area Box;
    std::string Uri; // "#page=N..." for a place in the document
};

struct Word {
    std::string Text;
    Area Box;
};

// Every link of the document as mutool's script interface reports it. mutool 1.21
// may garble what follows "#page=N" of a link within the document (see JumpsOf), so
// anything unprintable becomes '?' and each link stays on its line.
std::vector<Link> LinksOf(const TempDir& Dir, const std::string& Pdf) {
    const std::string Script = Dir.File("links.js");
    WriteFile(Script, "var doc = new Document(scriptArgs[0]);\n"
                      "for (var i = 0; i < doc.countPages(); ++i) {\n"
                      "  var links = doc.loadPage(i).getLinks();\n"
                      "  for (var j = 0; j < links.length; ++j) {\n"
                      "    var b = links[j].bounds;\n"
                      "    var uri = links[j].uri.replace(/[^!-~]/g, '?');\n"
                      "    print((i + 1) + ' ' + b[0] + ' ' + b[1] + ' ' + b[2] + ' ' + b[3] + ' ' + uri);\n"
                      "  }\n"
                      "}\n");
    const std::string Out = Dir.File("links.txt");
    EXPECT_EQ(RunProgram({"mutool", "run", Script, Pdf}, Out), 0);
    std::vector<Link> Links;
    std::istringstream Lines(ReadFile(Out));
    Link L;
    while (Lines >> L.Page >> L.Box.X0 >> L.Box.Y0 >> L.Box.X1 >> L.Box.Y1 >> L.Uri) Links.push_back(L);
    return Links;
}

// The outline as "level title #page=N" lines, from mutool's listing (a tab per
// level before the quoted title).
std::vector<std::string> OutlineOf(const TempDir& Dir, const std::string& Pdf) {
    const std::string Out = Dir.File("outline.txt");
    EXPECT_EQ(RunProgram({"mutool", "show", Pdf, "outline"}, Out), 0);
    std::vector<std::string> Entries;
    static const std::regex Line(R"re(^.(\t+)"([^"]*)"\t#page=(\d+).*$)re");
    std::istringstream Lines(ReadFile(Out));
    for (std::string Text; std::getline(Lines, Text);) {
        std::smatch M;
        if (std::regex_match(Text, M, Line))
            Entries.push_back(std::to_string(M[1].length()) + " " + M[2].str() + " #page=" + M[3].str());
        else
            Entries.push_back("unreadable: " + Text);
    }
    return Entries;
}

// The words of page Page as pdftotext -bbox reports them.
std::vector<Word> WordsOf(const TempDir& Dir, const std::string& Pdf, int Page) {
    const std::string Html = Dir.File("words.html");
    const std::string P = std::to_string(Page);
    EXPECT_EQ(RunProgram({"pdftotext", "-bbox", "-f", P, "-l", P, "-enc", "UTF-8", Pdf, Html}), 0);
    const std::string Text = ReadFile(Html);
    static const std::regex Pattern(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> Words;
    for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Pattern); It != std::sregex_iterator(); ++It)
        Words.push_back(
            {(*It)[5], {std::stod((*It)[1]), std::stod((*It)[2]), std::stod((*It)[3]), std::stod((*It)[4])}});
    return Words;
}

// The box around the run of words that spells Phrase (words separated by spaces).
Area PhraseBox(const std::vector<Word>& Words, const std::string& Phrase) {
    std::vector<std::string> Parts;
    std::istringstream In(Phrase);
    for (std::string P; In >> P;) Parts.push_back(P);
    for (std::size_t I = 0; I + Parts.size() <= Words.size(); ++I) {
        bool Match = true;
        for (std::size_t K = 0; K < Parts.size() && Match; ++K) Match = Words[I + K].Text == Parts[K];
        if (!Match) continue;
        Area A = Words[I].Box;
        for (std::size_t K = 1; K < Parts.size(); ++K) {
            const Area& B = Words[I + K].Box;
            A = {std::min(A.X0, B.X0), std::min(A.Y0, B.Y0), std::max(A.X1, B.X1), std::max(A.Y1, B.Y1)};
        }
        return A;
    }
    ADD_FAILURE() << "no words \"" << Phrase << "\"";
    return {};
}

// The link lies over the words: across, its edges within Slack points of theirs;
// down, it lies inside their box (with Slack) over at least half of it. The office
// draws a slide link a line's height, shorter than the words' boxes there.
void ExpectCovers(const Link& L, const Area& Words, double Slack) {
    EXPECT_NEAR(L.Box.X0, Words.X0, Slack);
    EXPECT_NEAR(L.Box.X1, Words.X1, Slack);
    EXPECT_GE(L.Box.Y0, Words.Y0 - Slack);
    EXPECT_LE(L.Box.Y1, Words.Y1 + Slack);
    EXPECT_GE(L.Box.Y1 - L.Box.Y0, (Words.Y1 - Words.Y0) / 2);
}

const Link* LinkTo(const std::vector<Link>& Links, const std::string& UriStart) {
    const auto It =
        std::find_if(Links.begin(), Links.end(), [&](const Link& L) { return L.Uri.rfind(UriStart, 0) == 0; });
    return It == Links.end() ? nullptr : &*It;
}

class LinksTest : public FixtureConversion {
protected:
    // The office's own export of Fixture, as the converter reads it.
    std::string OfficeExport(const std::string& Fixture) {
        const std::string Root = Dir_.File("office");
        fs::create_directories(Root);
        auto Office = StartTestOffice(Root);
        auto Document = Office->OpenTextDocument(OfficeFixtures + Fixture);
        const std::string Copy = Dir_.File("office-export.pdf");
        fs::copy_file(Document->PdfExport(std::nullopt), Copy, fs::copy_options::overwrite_existing);
        Document->Close();
        Office->Shutdown();
        return Copy;
    }
};

// A link within the document: the page it lies on, the page it opens and the top of
// the window there, in points from that page's top.
struct Jump {
    int From = 0, To = 0;
    double Top = 0;
};

// Every link within the document, from our objects as mutool reads them (its listing
// of links garbles the view such a link opens). Our page tree is flat.
std::vector<Jump> JumpsOf(const TempDir& Dir, const std::string& Pdf) {
    auto Show = [&](const std::string& Path) {
        const std::string Out = Dir.File("show.txt");
        EXPECT_EQ(RunProgram({"mutool", "show", Pdf, Path}, Out), 0) << Path;
        return ReadFile(Out);
    };
    static const std::regex PageLine(R"(page (\d+) = (\d+) 0 R)"), Ref(R"((\d+) 0 R)"),
        Box(R"(\[ [-0-9.]+ ([-0-9.]+) [-0-9.]+ ([-0-9.]+) \])"), Place(R"(\[ (\d+) 0 R /XYZ null ([-0-9.]+))");
    std::map<std::string, std::pair<int, double>> Pages; // object number: page, height
    const std::string Listing = Show("pages");
    for (auto It = std::sregex_iterator(Listing.begin(), Listing.end(), PageLine); It != std::sregex_iterator(); ++It) {
        std::smatch M;
        const std::string MediaBox = Show((*It)[2].str() + "/MediaBox");
        const double Height = std::regex_search(MediaBox, M, Box) ? std::stod(M[2].str()) - std::stod(M[1].str()) : 0;
        Pages[(*It)[2].str()] = {std::stoi((*It)[1].str()), Height};
    }
    std::vector<Jump> Jumps;
    for (std::size_t P = 1; P <= Pages.size(); ++P) {
        const std::string Annots = Show("Root/Pages/Kids/" + std::to_string(P) + "/Annots");
        for (auto It = std::sregex_iterator(Annots.begin(), Annots.end(), Ref); It != std::sregex_iterator(); ++It) {
            const std::string Dest = Show((*It)[1].str() + "/A/D");
            std::smatch M;
            if (!std::regex_search(Dest, M, Place) || !Pages.count(M[1].str())) continue;
            const auto& [To, Height] = Pages[M[1].str()];
            Jumps.push_back({static_cast<int>(P), To, Height - std::stod(M[2].str())});
        }
    }
    return Jumps;
}

TEST_F(LinksTest, WordLinksLieOverTheirWordsAndHeadingsBecomeBookmarks) {
    for (const char* Method : {"clipboard", "screen"}) {
        SCOPED_TRACE(Method);
        const std::string Pdf = Convert("word-links.fodt", "links.pdf", {"word", "--method", Method});
        const std::vector<Link> Links = LinksOf(Dir_, Pdf);
        ASSERT_EQ(Links.size(), 3u);
        const std::vector<Word> Words = WordsOf(Dir_, Pdf, 1);
        const std::pair<const char*, const char*> Expected[] = {{"https://example.org/page", "Example Site"},
                                                                {"mailto:someone@example.org", "Mail Us"},
                                                                {"#page=2", "Details Below"}};
        for (const auto& [Uri, Phrase] : Expected) {
            SCOPED_TRACE(Uri);
            const Link* L = LinkTo(Links, Uri);
            ASSERT_NE(L, nullptr);
            EXPECT_EQ(L->Page, 1);
            ExpectCovers(*L, PhraseBox(Words, Phrase), 2.5);
        }
        EXPECT_EQ(OutlineOf(Dir_, Pdf),
                  (std::vector<std::string>{"1 Introduction #page=1", "2 Background #page=1", "1 Details Below #page=2",
                                            "2 Deeper Point #page=2"}));
    }
}

TEST_F(LinksTest, DeckLinksAndSlideBookmarksAtFourSlidesAPage) {
    const std::string Pdf = Convert("slides-links.fodp", "deck.pdf", {"ppt", "--slides-per-page", "4"});
    const std::vector<Link> Links = LinksOf(Dir_, Pdf);
    ASSERT_EQ(Links.size(), 3u);
    const std::vector<Word> First = WordsOf(Dir_, Pdf, 1), Second = WordsOf(Dir_, Pdf, 2);
    // The slides are scaled down into their cells, and the links with them.
    const struct {
        const char* Uri;
        int Page;
        const char* Phrase;
    } Expected[] = {{"https://example.org/page", 1, "Example Site"},
                    {"mailto:someone@example.org", 1, "Mail Us"},
                    {"#page=1", 2, "Back Two"}};
    for (const auto& E : Expected) {
        SCOPED_TRACE(E.Uri);
        const Link* L = LinkTo(Links, E.Uri);
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(L->Page, E.Page);
        ExpectCovers(*L, PhraseBox(E.Page == 1 ? First : Second, E.Phrase), 2.5);
    }
    // One bookmark per slide: its title, or the office's name for a slide without.
    EXPECT_EQ(OutlineOf(Dir_, Pdf),
              (std::vector<std::string>{"1 Overview #page=1", "1 Second Topic #page=1", "1 Slide3 #page=1",
                                        "1 Fourth Topic #page=1", "1 Fifth Topic #page=2"}));
}

TEST_F(LinksTest, NoLinksLeavesLinksAndBookmarksOut) {
    const std::pair<const char*, std::vector<std::string>> Cases[] = {
        {"word-links.fodt", {"word", "--no-links"}},
        {"slides-links.fodp", {"ppt", "--slides-per-page", "4", "--no-links"}},
        // The office's own pages bring their web links with them; those go too.
        {"word-links.fodt", {"word", "--pages", "vector", "--no-links"}},
        {"slides-links.fodp", {"ppt", "--pages", "vector", "--no-links"}},
    };
    for (const auto& [Fixture, Args] : Cases) {
        SCOPED_TRACE(Fixture);
        const std::string Pdf = Convert(Fixture, "plain.pdf", Args);
        EXPECT_TRUE(LinksOf(Dir_, Pdf).empty());
        EXPECT_TRUE(OutlineOf(Dir_, Pdf).empty());
        EXPECT_EQ(ReadFile(Pdf).find("/Outlines"), std::string::npos);
    }
}

// Vector pages keep the export's links within the document and its outline, through
// the transform that draws each page: a Word page at its own size, the same
// bookmarks as the office's own export; slides scaled into their cells.
TEST_F(LinksTest, VectorWordPagesKeepLinksAndTheOfficesOutline) {
    const std::string Pdf = Convert("word-links.fodt", "vector.pdf", {"word", "--pages", "vector"});
    const std::vector<Link> Links = LinksOf(Dir_, Pdf);
    ASSERT_EQ(Links.size(), 3u);
    const std::vector<Word> Words = WordsOf(Dir_, Pdf, 1);
    // "#": the one link within the document, whose place JumpsOf reads.
    for (const auto& [Uri, Phrase] :
         {std::pair{"https://example.org/page", "Example Site"}, std::pair{"mailto:someone@example.org", "Mail Us"},
          std::pair{"#", "Details Below"}}) {
        SCOPED_TRACE(Uri);
        const Link* L = LinkTo(Links, Uri);
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(L->Page, 1);
        ExpectCovers(*L, PhraseBox(Words, Phrase), 2.5);
    }
    // The internal link opens page 2 at its heading, not at the page's top.
    const std::vector<Jump> Jumps = JumpsOf(Dir_, Pdf);
    ASSERT_EQ(Jumps.size(), 1u);
    EXPECT_EQ(Jumps[0].From, 1);
    EXPECT_EQ(Jumps[0].To, 2);
    EXPECT_NEAR(Jumps[0].Top, PhraseBox(WordsOf(Dir_, Pdf, 2), "Details Below").Y0, 20);
    const std::vector<std::string> Outline = OutlineOf(Dir_, Pdf);
    EXPECT_EQ(Outline, (std::vector<std::string>{"1 Introduction #page=1", "2 Background #page=1",
                                                 "1 Details Below #page=2", "2 Deeper Point #page=2"}));
    EXPECT_EQ(Outline, OutlineOf(Dir_, OfficeExport("word-links.fodt")));
}

TEST_F(LinksTest, VectorSlidesKeepLinksInTheirCellsAndDropThoseToLeftOutSlides) {
    // The same deck with slide 2, the target of slide 5's link, hidden.
    std::string Hidden = ReadFile(OfficeFixtures + "slides-links.fodp");
    const std::string Styles = "<office:automatic-styles>";
    Hidden.insert(Hidden.find(Styles) + Styles.size(),
                  R"(<style:style style:name="gone" style:family="drawing-page">)"
                  R"(<style:drawing-page-properties presentation:visibility="hidden"/></style:style>)");
    const std::string Second = R"(draw:name="Slide2")";
    Hidden.insert(Hidden.find(Second) + Second.size(), R"( draw:style-name="gone")");
    WriteFile(Dir_.File("slides-hidden.fodp"), Hidden);

    const struct {
        const char* Fixture;
        const char* PerPage;
        // What each link opens ("#": a place in the document), its page and words;
        // the outline; the page the link within the document opens (0: none).
        std::vector<std::tuple<const char*, int, const char*>> Links;
        std::vector<std::string> Outline;
        int JumpTo;
    } Cases[] = {
        {"slides-links.fodp",
         "1",
         {{"https://example.org/page", 1, "Example Site"},
          {"mailto:someone@example.org", 1, "Mail Us"},
          {"#", 5, "Back Two"}},
         {"1 Overview #page=1", "1 Second Topic #page=2", "1 Slide3 #page=3", "1 Fourth Topic #page=4",
          "1 Fifth Topic #page=5"},
         2},
        {"slides-links.fodp",
         "4",
         {{"https://example.org/page", 1, "Example Site"},
          {"mailto:someone@example.org", 1, "Mail Us"},
          {"#", 2, "Back Two"}},
         {"1 Overview #page=1", "1 Second Topic #page=1", "1 Slide3 #page=1", "1 Fourth Topic #page=1",
          "1 Fifth Topic #page=2"},
         1},
        // Slides 1, 3, 4 and 5 fill the first page; nothing goes to slide 2.
        {"slides-hidden.fodp",
         "4",
         {{"https://example.org/page", 1, "Example Site"}, {"mailto:someone@example.org", 1, "Mail Us"}},
         {"1 Overview #page=1", "1 Slide3 #page=1", "1 Fourth Topic #page=1", "1 Fifth Topic #page=1"},
         0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Fixture) + " at " + C.PerPage);
        const std::string Pdf =
            Convert(C.Fixture, "deck.pdf", {"ppt", "--slides-per-page", C.PerPage, "--pages", "vector"});
        const std::vector<Link> Links = LinksOf(Dir_, Pdf);
        EXPECT_EQ(Links.size(), C.Links.size());
        for (const auto& [Uri, Page, Phrase] : C.Links) {
            SCOPED_TRACE(Uri);
            const Link* L = LinkTo(Links, Uri);
            ASSERT_NE(L, nullptr);
            EXPECT_EQ(L->Page, Page);
            // The office's link starts a little right of the words; whole slides show it more.
            ExpectCovers(*L, PhraseBox(WordsOf(Dir_, Pdf, Page), Phrase), 4);
        }
        EXPECT_EQ(OutlineOf(Dir_, Pdf), C.Outline);
        // The link to slide 2 opens the page that holds it.
        const std::vector<Jump> Jumps = JumpsOf(Dir_, Pdf);
        ASSERT_EQ(Jumps.size(), C.JumpTo ? 1u : 0u);
        if (C.JumpTo) {
            EXPECT_EQ(Jumps[0].To, C.JumpTo);
        }
    }
    // At 4 a page, the link to slide 2 opens the top right cell, not the page's top.
    const std::string Four =
        Convert("slides-links.fodp", "deck.pdf", {"ppt", "--slides-per-page", "4", "--pages", "vector"});
    const std::vector<Jump> Jumps = JumpsOf(Dir_, Four);
    ASSERT_EQ(Jumps.size(), 1u);
    EXPECT_EQ(Jumps[0].From, 2);
    EXPECT_EQ(Jumps[0].To, 1);
    EXPECT_NEAR(Jumps[0].Top, PhraseBox(WordsOf(Dir_, Four, 1), "Second Topic").Y0, 20);
}

} // namespace
} // namespace vellora::test
