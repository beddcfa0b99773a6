// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "pdf/PdfFont.h"

namespace vellora {
namespace {

using namespace vellora::testing;

// Checks how a font request, made of a name and style bits, becomes a font record owned by a
// document's registry. A name is tried as a standard font, then as a face in the catalogue, and a
// name found in neither ends up as Helvetica. Repeated requests must give back the same record, so
// the tests compare pointers and counts as well as fields. Most cases build a fresh
// MemoryDocument, because counts and resource numbers build up within one registry.
TEST(FontRegistry, StandardNamesGiveTheStandardFontsInEveryStyle) {
    const struct {
        const char* Name;
        std::uint8_t Style;
        // The index is the family's first row plus the low two style bits: Times with style 2
        // gives 4 + 2 = 6, and Courier with 1 | 4 | 8 gives 8 + 1 = 9. Symbol has a single row, so
        // style 3 still gives 12.
        int Index;
    } Cases[] = {
        {"Helvetica", 0, 0}, {"HELVETICA", 3, 3},       {"times", 1, 5}, {"Times", 2, 6},
        {"Courier", 3, 11},  {"courier", 1 | 4 | 8, 9}, // underline and strike-out play no part
        {"Symbol", 3, 12},   {"zapfdingbats", 0, 13},
    };
    for (const auto& C : Cases) {
        MemoryDocument M;
        TPDFFont* Font = M.Doc.Fonts().GetFont(C.Name, C.Style);
        EXPECT_TRUE(Font->IsStandard) << C.Name;
        EXPECT_EQ(Font->StdIndex, C.Index) << C.Name;
        // Appended rather than "F" + ..., which draws a false -Wrestrict from gcc 12 at -O3.
        std::string ResName = "F";
        ResName += std::to_string(C.Index);
        EXPECT_EQ(Font->ResName, ResName);
        // The second request must find the first record; a new one would also raise the count to
        // 2.
        EXPECT_EQ(M.Doc.Fonts().GetFont(C.Name, C.Style), Font);
        EXPECT_EQ(M.Doc.Fonts().Count(), 1);
    }
}

TEST(FontRegistry, FacesNotInstalledAsTrueTypeFallBackToHelvetica) {
    // "Arial" is not installed here; a look-alike does not count as the face.
    const struct {
        const char* Name;
        std::uint8_t Style;
    } Cases[] = {{"Arial", 1}, {"No Such Face", 2}, {"Nimbus Sans", 0}, {"", 3}};
    for (const auto& C : Cases) {
        MemoryDocument M;
        TPDFFont* Font = M.Doc.Fonts().GetFont(C.Name, C.Style);
        EXPECT_TRUE(Font->IsStandard) << C.Name;
        // Helvetica's rows start at 0, so the style itself is the expected index, for the empty
        // name as well.
        EXPECT_EQ(Font->StdIndex, C.Style) << C.Name;
    }
}

TEST(FontRegistry, InstalledFacesBecomeTrueTypeFontsNamedInOrder) {
    MemoryDocument M;
    TPDFFonts& Fonts = M.Doc.Fonts();
    TPDFFont* A = Fonts.GetFont("dejavu sans", 0);
    Fonts.GetFont("Times", 0);
    TPDFFont* B = Fonts.GetFont("Liberation Sans", 1);
    Fonts.GetFont("Courier", 2);
    TPDFFont* C = Fonts.GetFont("DejaVu Sans", 2);
    // Only TrueType fonts use up a TT number. Times and Courier, requested in between, leave no
    // gap, although they do count towards the total of 5.
    EXPECT_EQ(A->ResName, "TT1");
    EXPECT_EQ(B->ResName, "TT2");
    EXPECT_EQ(C->ResName, "TT3");
    EXPECT_EQ(A->Name, "DejaVu Sans"); // the installed spelling
    EXPECT_FALSE(A->IsStandard);
    EXPECT_TRUE(A->Embed);
    EXPECT_EQ(B->Style, 1);
    EXPECT_EQ(Fonts.GetFont("DEJAVU SANS", 0), A);
    EXPECT_EQ(Fonts.Count(), 5);
}

TEST(FontRegistry, MetricsComeFromTheInstalledFace) {
    MemoryDocument M;
    TPDFFont* Font = M.Doc.Fonts().GetFont("Liberation Sans", 0);
    EXPECT_EQ(Font->GetAscent(), 905);
    EXPECT_EQ(Font->Descent, 212);
    EXPECT_EQ(Font->Widths['A'], 667);
    // Widths is indexed by the byte, not by the code point: slot 0x80 holds the width of U+20AC.
    EXPECT_EQ(Font->Widths[0x80], 556); // the euro sign through Windows-1252
    EXPECT_FALSE(Font->FixedPitch);
    EXPECT_EQ(M.Doc.Fonts().GetFont("Helvetica", 0)->GetAscent(), 728);
    EXPECT_EQ(M.Doc.Fonts().GetFont("Times", 0)->GetAscent(), 613);

    // A fixed-pitch face takes one width for every code.
    TPDFFont* Mono = M.Doc.Fonts().GetFont("DejaVu Sans Mono", 0);
    EXPECT_TRUE(Mono->FixedPitch);
    for (int C = 0; C < 256; ++C) EXPECT_EQ(Mono->Widths[C], Mono->Widths[0]);
}

TEST(FontRegistry, NonEmbeddedFacesAndWingdingsAreMarked) {
    // Declared before the document, so it is destroyed after it.
    ChosenCatalogue Catalogue;
    Catalogue.Add("Wingdings", "DejaVu Sans", false, false);
    MemoryDocument M;
    M.Doc.Fonts().SetCatalogue(Catalogue);
    // The list is matched without regard to letter case, and is filled before the face is
    // requested.
    M.Doc.NonEmbeddedFont() = {"wINGDINGS"};
    TPDFFont* Font = M.Doc.Fonts().GetFont("wingdings", 0);
    EXPECT_FALSE(Font->IsStandard);
    EXPECT_TRUE(Font->IsSymbol);
    EXPECT_FALSE(Font->Embed);
}

TEST(FontRegistry, AFaceOnlyInBoldServesPlainRequestsOnce) {
    ChosenCatalogue Catalogue;
    Catalogue.Add("Heavy Only", "Liberation Sans", true, false);
    MemoryDocument M;
    M.Doc.Fonts().SetCatalogue(Catalogue);
    TPDFFont* Font = M.Doc.Fonts().GetFont("Heavy Only", 0);
    // The record carries the style that was found, not the one asked for. The repeated request for
    // style 0 must still reach it, or a second record would appear as TT2.
    EXPECT_EQ(Font->Style, 1);
    EXPECT_EQ(Font->ResName, "TT1");
    EXPECT_EQ(M.Doc.Fonts().GetFont("heavy only", 0), Font);
    EXPECT_EQ(M.Doc.Fonts().Count(), 1);
}

TEST(FindFontFace, FallsBackThroughTheStylesInOrder) {
    // Faces of one family, listed as (bold, italic); wanted style -> found style.
    const struct {
        std::vector<std::pair<bool, bool>> Faces;
        std::uint8_t Wanted;
        std::uint8_t Found;
    } Cases[] = {
        {{{false, false}, {true, false}, {false, true}, {true, true}}, 3, 3},
        {{{false, false}, {false, true}}, 3, 0}, // drop bold last: italic goes first
        {{{true, false}}, 2, 1},                 // italic dropped, then first face's own style
        {{{false, false}, {true, false}}, 3, 1}, // italic dropped, bold kept
        {{{false, true}}, 1, 2},                 // nothing near: the first face's style
        {{{true, true}}, 0, 3},
    };
    for (const auto& C : Cases) {
        ChosenCatalogue Catalogue;
        for (auto [Bold, Italic] : C.Faces) Catalogue.Add("Family", "Liberation Sans", Bold, Italic);
        std::string Name = "FAMILY";
        std::uint8_t Style = C.Wanted;
        // Name and Style are both input and output. For style 3 the search goes 3, 1, 0 and then
        // the first face, so a family with only plain and italic gives 0, not 2.
        EXPECT_TRUE(FindFontFace(Catalogue, Name, Style));
        EXPECT_EQ(Style, C.Found) << int(C.Wanted) << " among " << C.Faces.size();
        EXPECT_EQ(Name, "Family");
    }
    ChosenCatalogue Empty;
    std::string Name = "Family";
    std::uint8_t Style = 2;
    EXPECT_FALSE(FindFontFace(Empty, Name, Style));
    // A failed search leaves the caller's style as it was.
    EXPECT_EQ(Style, 2);
}

TEST(FontRegistry, UsedCharsGrowForTrueTypeFontsOnly) {
    MemoryDocument M;
    TPDFFont* Standard = M.Doc.Fonts().GetFont("Helvetica", 0);
    Standard->MarkUsedChars("abc");
    EXPECT_TRUE(Standard->UsedChars.none());
    TPDFFont* Font = M.Doc.Fonts().GetFont("DejaVu Sans", 0);
    Font->MarkUsedChars("mk");
    // The literal is split because a hex escape takes every hex digit that follows, so "\xE9a"
    // would be read as one escape.
    Font->MarkUsedChars("\xE9"
                        "a");
    // Marks add up over calls: m, k, 0xE9 and a make four. The bounds treat bytes as unsigned, so
    // 0xE9 is the maximum rather than a negative value.
    EXPECT_EQ(Font->UsedChars.count(), 4u);
    EXPECT_EQ(Font->MinChar, 'a');
    EXPECT_EQ(Font->MaxChar, 0xE9);
}

} // namespace
} // namespace vellora
