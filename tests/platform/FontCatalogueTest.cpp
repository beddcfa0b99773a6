#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fonts/FontCatalogue.h"

namespace vellora {
namespace {

// Latin-1 identity is enough for the codes these tests measure.
std::array<std::uint32_t, 256> Latin1()
{
    std::array<std::uint32_t, 256> codes{};
    for (std::uint32_t c = 0; c < 256; ++c)
        codes[c] = c;
    return codes;
}

TEST(FontCatalogue, EnumeratesAFamilyByItsInstalledNameInAnyLetterCase)
{
    const auto faces = SystemFontCatalogue().EnumerateFamily("dejavu sans");
    ASSERT_EQ(faces.size(), 4u);
    for (const auto& f : faces) {
        EXPECT_EQ(f.FamilyName, "DejaVu Sans");
        EXPECT_TRUE(f.IsTrueType) << f.FilePath;
    }
    // Upright before italic, lighter first.
    EXPECT_FALSE(faces[0].Bold());
    EXPECT_FALSE(faces[0].Italic);
    EXPECT_TRUE(faces[1].Bold());
    EXPECT_TRUE(faces[2].Italic);
    EXPECT_TRUE(faces[3].Italic && faces[3].Bold());
}

TEST(FontCatalogue, FamiliesAreMatchedExactlyWithoutSubstitution)
{
    // A light weight is a family of its own, as Windows lists it.
    EXPECT_EQ(SystemFontCatalogue().EnumerateFamily("DejaVu Sans Light").size(), 1u);
    // Not installed: no look-alike is offered in its place.
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("Arial").empty());
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("DejaVuSans").empty());
    EXPECT_TRUE(SystemFontCatalogue().EnumerateFamily("").empty());
}

TEST(FontCatalogue, OnlyFacesWithTrueTypeOutlinesCountAsTrueType)
{
    const auto faces = SystemFontCatalogue().EnumerateFamily("Nimbus Sans");
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(std::none_of(faces.begin(), faces.end(), [](const auto& f) { return f.IsTrueType; }));
    EXPECT_FALSE(SystemFontCatalogue().SelectFace("Nimbus Sans", false, false).has_value());
}

TEST(FontCatalogue, SelectsTheFaceOfTheRequestedStyle)
{
    const auto bold = SystemFontCatalogue().SelectFace("Liberation Sans", true, false);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->FilePath.find("LiberationSans-Bold.ttf"), std::string::npos);
    const auto italic = SystemFontCatalogue().SelectFace("Liberation Sans", false, true);
    ASSERT_TRUE(italic);
    EXPECT_NE(italic->FilePath.find("LiberationSans-Italic.ttf"), std::string::npos);
}

TEST(FontCatalogue, ReadsMetricsAtAThousandUnitsPerEm)
{
    const auto& cat = SystemFontCatalogue();
    // Liberation Sans shares Arial's metrics: 2048 units per em, usWinAscent
    // 1854, usWinDescent 434, sTypo 1491 / -431, "A" 1366 units wide.
    const auto regular = cat.ReadMetrics(*cat.SelectFace("Liberation Sans", false, false), Latin1());
    EXPECT_EQ(regular.Ascent, 905);
    EXPECT_EQ(regular.Descent, 212);
    EXPECT_EQ(regular.Outline.Ascent, 728);
    EXPECT_EQ(regular.Outline.Descent, -210);
    EXPECT_EQ(regular.Outline.ItalicAngle, 0);
    EXPECT_EQ(regular.Widths['A'], 667);
    EXPECT_EQ(regular.Widths[' '], 278);
    EXPECT_FALSE(regular.FixedPitch);
    EXPECT_LT(regular.Outline.FontBoxLeft, 0);
    EXPECT_GT(regular.Outline.FontBoxTop, regular.Ascent - 100);
    EXPECT_LT(regular.Outline.FontBoxBottom, 0);

    const auto italic = cat.ReadMetrics(*cat.SelectFace("Liberation Sans", false, true), Latin1());
    EXPECT_EQ(italic.Outline.ItalicAngle, -120);

    const auto mono = cat.ReadMetrics(*cat.SelectFace("DejaVu Sans Mono", false, false), Latin1());
    EXPECT_TRUE(mono.FixedPitch);
    EXPECT_EQ(mono.Widths['i'], mono.Widths['W']);
}

TEST(FontCatalogue, ReadsRawTablesByTag)
{
    const auto& cat = SystemFontCatalogue();
    const auto tables = cat.OpenTables(*cat.SelectFace("DejaVu Sans", false, false));
    const auto head = tables->Table(FontTag("head"));
    ASSERT_TRUE(head);
    ASSERT_GE(head->size(), 54u);
    EXPECT_EQ((*head)[12], 0x5F); // magic number 0x5F0F3CF5
    EXPECT_EQ((*head)[15], 0xF5);
    EXPECT_FALSE(tables->Table(FontTag("zzzz")));
    const auto whole = tables->WholeFont();
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->size(), head->size());
}

TEST(MemoryFontTableSource, TablesOutsideTheBytesAreMissing)
{
    // Offset table with two entries: "good" inside the data, "bad " past its end.
    std::vector<std::uint8_t> bytes = {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    auto entry = [&](const char* tag, std::uint32_t offset, std::uint32_t length) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(tag[i]));
        for (std::uint32_t v : {0u, offset, length})
            for (int s = 24; s >= 0; s -= 8)
                bytes.push_back(static_cast<std::uint8_t>(v >> s));
    };
    entry("good", 44, 4);
    entry("bad ", 46, 0xFFFFFFF0u);
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    const MemoryFontTableSource source(bytes);
    const auto good = source.Table(FontTag("good"));
    ASSERT_TRUE(good);
    EXPECT_EQ(std::vector<std::uint8_t>(good->begin(), good->end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(source.Table(FontTag("bad ")));
    // A directory cut short.
    const MemoryFontTableSource cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(cut.Table(FontTag("good")));
    EXPECT_FALSE(MemoryFontTableSource(std::vector<std::uint8_t>{}).WholeFont());
}

TEST(MemoryFontTableSource, ReadsTheChosenFaceOfACollection)
{
    // "ttcf" header naming two faces; each face's directory holds one "data"
    // table of one byte: 0xAA for the first face, 0xBB for the second.
    std::vector<std::uint8_t> bytes = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 52};
    for (std::uint8_t value : {0xAA, 0xBB}) {
        const std::uint32_t tableAt = static_cast<std::uint32_t>(bytes.size() + 28);
        bytes.insert(bytes.end(), {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0});
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(static_cast<std::uint8_t>(tableAt >> s));
        bytes.insert(bytes.end(), {0, 0, 0, 1});
        bytes.push_back(value);
        bytes.insert(bytes.end(), {0, 0, 0}); // the second face's directory starts at 52
    }
    for (int face : {0, 1}) {
        const MemoryFontTableSource source(bytes, face);
        const auto data = source.Table(FontTag("data"));
        ASSERT_TRUE(data) << face;
        ASSERT_EQ(data->size(), 1u);
        EXPECT_EQ((*data)[0], face == 0 ? 0xAA : 0xBB);
    }
    EXPECT_FALSE(MemoryFontTableSource(bytes, 2).Table(FontTag("data")));
    EXPECT_FALSE(MemoryFontTableSource(bytes, -1).Table(FontTag("data")));
}

TEST(MemoryFontTableSource, MissingFilesAreReportedByName)
{
    try {
        MemoryFontTableSource::FromFile("/nonexistent/font.ttf");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos);
    }
}

} // namespace
} // namespace vellora
