// SPDX-License-Identifier: GPL-3.0-or-later
// The export's links and bookmarks onto our pages: the same transform as the
// words, and nothing that points at a page we did not draw.
#include <gtest/gtest.h>

#include "convert/LinkLayer.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

class LinkLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Doc_.SetFileName(Dir_.File("links.pdf"));
        Quiet(Doc_);
        Doc_.BeginDoc();
        Doc_.NewPage();
        // Export page 1 at half size on our first page, page 2 left out, page 3 at
        // full size on our second page 10 points in.
        Placements_ = {{0, {0, 0, 200, 100}, {10, 20, 100, 50}}, {}, {1, {0, 0, 200, 100}, {10, 10, 200, 100}}};
    }
    void TearDown() override { Doc_.Abort(); }

    // Page Index's links as (left, top, right, bottom) in PDF coordinates.
    std::vector<std::vector<int>> Rects(int Index) {
        std::vector<std::vector<int>> Out;
        for (const auto& A : Doc_.Pages().Items(Index)->Annotations())
            Out.push_back({A->Left, A->Top, A->Right, A->Bottom});
        return Out;
    }
    const TPDFAction* ActionOf(int Index, std::size_t Link) {
        return static_cast<const TPDFActionAnnotation&>(*Doc_.Pages().Items(Index)->Annotations().at(Link)).Action;
    }

    TempDir Dir_;
    TPDFDocument Doc_{FixedTime};
    ExportPlacements Placements_;
};

TEST_F(LinkLayerTest, LinksGoThroughTheWordsTransformAndSkipPagesNotDrawn) {
    DocumentNavigation Nav;
    Nav.Links = {
        {
            {40, 20, 60, 10, "https://a.example/", {}}, // placed at 30, 30 .. 60, 35
            {40, 50, 20, 10, "", {3, 40}},              // to page 3's line 40: ours 2, top 50
            {40, 50, 20, 10, "", {2, 10}},              // to the page left out: none
            {40, 50, 20, 10, "", {9, {}}},              // to no page at all: none
            {250, 50, 20, 10, "https://b.example/", {}} // outside what the picture shows: none
        },
        {{0, 0, 50, 50, "https://c.example/", {}}}, // on the page left out: none
        {{0, 0, 50, 10, "", {1, {}}}},              // to page 1: the top of its picture
    };
    AddNavigation(Doc_, Nav, Placements_);
    // A4 is 842 points high: PDF y = 842 - page y.
    EXPECT_EQ(Rects(0), (std::vector<std::vector<int>>{{30, 812, 60, 807}, {30, 797, 40, 792}}));
    EXPECT_EQ(Rects(1), (std::vector<std::vector<int>>{{10, 832, 60, 822}}));
    const auto* Uri = dynamic_cast<const TPDFURLAction*>(ActionOf(0, 0));
    ASSERT_NE(Uri, nullptr);
    EXPECT_EQ(Uri->URL(), "https://a.example/");
    const auto* Down = dynamic_cast<const TPDFGoToAction*>(ActionOf(0, 1));
    ASSERT_NE(Down, nullptr);
    EXPECT_EQ(Down->Place().PageIndex, 1);
    EXPECT_EQ(Down->Place().Top, 50);
    const auto* Back = dynamic_cast<const TPDFGoToAction*>(ActionOf(1, 0));
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->Place().PageIndex, 0);
    EXPECT_EQ(Back->Place().Top, 20);
}

TEST_F(LinkLayerTest, BookmarksKeepTheirNestingAndLoseOnlyPagesNotDrawn) {
    DocumentNavigation Nav;
    OutlineEntry Left{"Left out", {2, {}}, {{"Kept kid", {3, 30}, {}}}};
    OutlineEntry First{"First", {1, 20}, {{"Nested", {1, 60}, {}}, Left}};
    Nav.Outline = {First, {"Nowhere", {7, {}}, {}}, {"Last", {3, {}}, {}}};
    AddNavigation(Doc_, Nav, Placements_);
    const auto& Items = Doc_.Outline().Items();
    ASSERT_EQ(Items.size(), 2u);
    EXPECT_EQ(Items[0].Title, "First");
    EXPECT_EQ(Items[0].Place.PageIndex, 0);
    EXPECT_EQ(Items[0].Place.Top, 30); // 20 + 20 * 0.5
    ASSERT_EQ(Items[0].Kids.size(), 2u);
    EXPECT_EQ(Items[0].Kids[0].Title, "Nested");
    EXPECT_EQ(Items[0].Kids[0].Place.Top, 50);
    // The child of the bookmark to the page left out takes its parent's place.
    EXPECT_EQ(Items[0].Kids[1].Title, "Kept kid");
    EXPECT_EQ(Items[0].Kids[1].Place.PageIndex, 1);
    EXPECT_EQ(Items[0].Kids[1].Place.Top, 40);
    EXPECT_EQ(Items[1].Title, "Last");
    EXPECT_EQ(Items[1].Place.Top, 10);
}

} // namespace
} // namespace vellora::test
