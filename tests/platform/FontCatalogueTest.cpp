// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fonts/FontCatalogue.h"

namespace vellora {
namespace {

// Latin-1 identity is enough for the codes these tests measure.
std::array<std::uint32_t, 256> Latin1() {
    std::array<std::uint32_t, 256> Codes{};
    for (std::uint32_t C = 0; C < 256; ++C) Codes[C] = C;
    return Codes;
}

TEST(FontCatalogue, EnumeratesAFamilyByItsInstalledNameInAnyLetterCase) {
    const auto Faces = SystemFontCatalogue().EnumerateFamily("dejavu sans");
    ASSERT_EQ(Faces.size(), 4u);
    for (const auto& F : Faces) {
        EXPECT_EQ(F.FamilyName, "DejaVu Sans");
        EXPECT_TRUE(F.IsTrueType) << F.FilePath;
    }
    // Upright before italic, lighter first.
    EXPECT_FALSE(Faces[0].Bold());
    EXPECT_FALSE(Faces[0].Italic);
    EXPECT_TRUE(Faces[1].Bold());
    EXPECT_TRUE(Faces[2].Italic);
    EXPECT_TRUE(Faces[3].Italic && Faces[3].Bold());
}

TEST(FontCatalogue, FamiliesAreMatchedExactlyWithoutSubstitution) {
    // A light weight is a family of its own, as Windows lists it.
    EXPECT_EQ(SystemFontCatalogue().EnumerateFamily("DejaVu Sans Light").size(), 1u);
    // Not installed: no look-alike is offered in its place.
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("Arial").empty());
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("DejaVuSans").empty());
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("").empty());
}

TEST(FontCatalogue, OnlyFacesWithTrueTypeOutlinesCountAsTrueType) {
    const auto Faces = SystemFontCatalogue().EnumerateFamily("Nimbus Sans");
    ASSERT_FALSE(Faces.empty());
    EXPECT_TRUE(std::none_of(Faces.begin(), Faces.end(), [](const auto& f) { return f.IsTrueType; }));
    EXPECT_FALSE(SystemFontCatalogue().SelectFace("Nimbus Sans", false, false).has_value());
}

TEST(FontCatalogue, SelectsTheFaceOfTheRequestedStyle) {
    const auto Bold = SystemFontCatalogue().SelectFace("Liberation Sans", true, false);
    ASSERT_TRUE(Bold);
    EXPECT_NE(Bold->FilePath.find("LiberationSans-Bold.ttf"), std::string::npos);
    const auto Italic = SystemFontCatalogue().SelectFace("Liberation Sans", false, true);
    ASSERT_TRUE(Italic);
    EXPECT_NE(Italic->FilePath.find("LiberationSans-Italic.ttf"), std::string::npos);
}

TEST(FontCatalogue, ReadsMetricsAtAThousandUnitsPerEm) {
    const auto& Cat = SystemFontCatalogue();
    // Liberation Sans shares Arial's metrics: 2048 units per em, usWinAscent
    // 1854, usWinDescent 434, sTypo 1491 / -431, "A" 1366 units wide.
    const auto Regular = Cat.ReadMetrics(*Cat.SelectFace("Liberation Sans", false, false), Latin1());
    EXPECT_EQ(Regular.Ascent, 905);
    EXPECT_EQ(Regular.Descent, 212);
    EXPECT_EQ(Regular.Outline.Ascent, 728);
    EXPECT_EQ(Regular.Outline.Descent, -210);
    EXPECT_EQ(Regular.Outline.ItalicAngle, 0);
    EXPECT_EQ(Regular.Widths['A'], 667);
    EXPECT_EQ(Regular.Widths[' '], 278);
    EXPECT_FALSE(Regular.FixedPitch);
    EXPECT_LT(Regular.Outline.FontBoxLeft, 0);
    EXPECT_GT(Regular.Outline.FontBoxTop, Regular.Ascent - 100);
    EXPECT_LT(Regular.Outline.FontBoxBottom, 0);

    const auto Italic = Cat.ReadMetrics(*Cat.SelectFace("Liberation Sans", false, true), Latin1());
    EXPECT_EQ(Italic.Outline.ItalicAngle, -120);

    const auto Mono = Cat.ReadMetrics(*Cat.SelectFace("DejaVu Sans Mono", false, false), Latin1());
    EXPECT_TRUE(Mono.FixedPitch);
    EXPECT_EQ(Mono.Widths['i'], Mono.Widths['W']);
}

TEST(FontCatalogue, ReadsRawTablesByTag) {
    const auto& Cat = SystemFontCatalogue();
    const auto Tables = Cat.OpenTables(*Cat.SelectFace("DejaVu Sans", false, false));
    const auto Head = Tables->Table(FontTag("head"));
    ASSERT_TRUE(Head);
    ASSERT_GE(Head->size(), 54u);
    EXPECT_EQ((*Head)[12], 0x5F); // magic number 0x5F0F3CF5
    EXPECT_EQ((*Head)[15], 0xF5);
    EXPECT_FALSE(Tables->Table(FontTag("zzzz")));
    const auto Whole = Tables->WholeFont();
    ASSERT_TRUE(Whole);
    EXPECT_GT(Whole->size(), Head->size());
}

// Characters the chosen face lacks are drawn in the face fontconfig ranks first for
// that family and style among the TrueType faces that have them.
TEST(FontCatalogue, FindsATrueTypeFaceForACharacter) {
    struct Case {
        char32_t Character;
        std::string Family;
        bool Bold;
        std::string File; // part of the face's file name; empty: no face has it
    };
    const Case Cases[] = {
        {U'\u673A', "DejaVu Sans", false, "wqy-microhei.ttc"}, // 机: only the CJK face has it
        {U'\uB300', "Arial", true, "wqy-microhei.ttc"},        // 대
        {U'\u0416', "Arial", true, "LiberationSans-Bold.ttf"}, // Ж: Arial's look-alike has it
        {U'\u0416', "DejaVu Sans", false, "DejaVuSans.ttf"},   // the family itself
        {U'\u0628', "Arial", false, "DejaVuSans.ttf"},         // ب: the look-alike lacks it
        {U'\uE000', "DejaVu Sans", false, ""},                 // private use: nobody
        {U'\U0010FFFD', "Arial", false, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(static_cast<std::uint32_t>(C.Character)) + " in " + C.Family);
        const auto Face = SystemFontCatalogue().FindFaceFor(C.Character, C.Family, C.Bold, false);
        if (C.File.empty()) {
            EXPECT_FALSE(Face.has_value()) << Face->FilePath;
            continue;
        }
        ASSERT_TRUE(Face.has_value());
        EXPECT_TRUE(Face->FilePath.ends_with("/" + C.File)) << Face->FilePath;
        EXPECT_TRUE(Face->IsTrueType);
    }
}

// A family is also found under its name in another language.
TEST(FontCatalogue, EnumeratesAFamilyByATranslatedName) {
    const auto Faces = SystemFontCatalogue().EnumerateFamily("\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF\xE5\xBE\xAE"
                                                             "\xE7\xB1\xB3\xE9\xBB\x91"); // 文泉驿微米黑
    ASSERT_FALSE(Faces.empty());
    EXPECT_EQ(Faces[0].FamilyName, "WenQuanYi Micro Hei");
    EXPECT_TRUE(Faces[0].IsTrueType);
}

TEST(MemoryFontTableSource, TablesOutsideTheBytesAreMissing) {
    // Offset table with two entries: "good" inside the data, "bad " past its end.
    std::vector<std::uint8_t> Bytes = {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    auto Entry = [&](const char* Tag, std::uint32_t Offset, std::uint32_t Length) {
        for (int I = 0; I < 4; ++I) Bytes.push_back(static_cast<std::uint8_t>(Tag[I]));
        for (std::uint32_t V : {0u, Offset, Length})
            for (int S = 24; S >= 0; S -= 8) Bytes.push_back(static_cast<std::uint8_t>(V >> S));
    };
    Entry("good", 44, 4);
    Entry("bad ", 46, 0xFFFFFFF0u);
    Bytes.insert(Bytes.end(), {1, 2, 3, 4});
    const MemoryFontTableSource Source(Bytes);
    const auto Good = Source.Table(FontTag("good"));
    ASSERT_TRUE(Good);
    EXPECT_EQ(std::vector<std::uint8_t>(Good->begin(), Good->end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(Source.Table(FontTag("bad ")));
    // A directory cut short.
    const MemoryFontTableSource Cut(std::vector<std::uint8_t>(Bytes.begin(), Bytes.begin() + 20));
    EXPECT_FALSE(Cut.Table(FontTag("good")));
    EXPECT_FALSE(MemoryFontTableSource(std::vector<std::uint8_t>{}).WholeFont());
}

TEST(MemoryFontTableSource, ReadsTheChosenFaceOfACollection) {
    // "ttcf" header naming two faces; each face's directory holds one "data"
    // table of one byte: 0xAA for the first face, 0xBB for the second.
    std::vector<std::uint8_t> Bytes = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 52};
    for (std::uint8_t Value : {0xAA, 0xBB}) {
        const std::uint32_t TableAt = static_cast<std::uint32_t>(Bytes.size() + 28);
        Bytes.insert(Bytes.end(), {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0});
        for (int S = 24; S >= 0; S -= 8) Bytes.push_back(static_cast<std::uint8_t>(TableAt >> S));
        Bytes.insert(Bytes.end(), {0, 0, 0, 1});
        Bytes.push_back(Value);
        Bytes.insert(Bytes.end(), {0, 0, 0}); // the second face's directory starts at 52
    }
    for (int Face : {0, 1}) {
        const MemoryFontTableSource Source(Bytes, Face);
        const auto Data = Source.Table(FontTag("data"));
        ASSERT_TRUE(Data) << Face;
        ASSERT_EQ(Data->size(), 1u);
        EXPECT_EQ((*Data)[0], Face == 0 ? 0xAA : 0xBB);
    }
    EXPECT_FALSE(MemoryFontTableSource(Bytes, 2).Table(FontTag("data")));
    EXPECT_FALSE(MemoryFontTableSource(Bytes, -1).Table(FontTag("data")));
}

TEST(MemoryFontTableSource, MissingFilesAreReportedByName) {
    try {
        MemoryFontTableSource::FromFile("/nonexistent/font.ttf");
        ADD_FAILURE();
    } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("/nonexistent/font.ttf"), std::string::npos);
    }
}

} // namespace
} // namespace vellora
