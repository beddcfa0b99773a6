#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "SubsetTestFont.h"
#include "pdf/WinAnsi.h"
#include "pdf/TrueTypeSubset.h"

namespace vellora {
namespace {

using namespace vellora::testing;

Bytes Subset(const FontTableSource& source, const std::vector<std::uint16_t>& codes,
             const std::string& name = "Test Face")
{
    Bytes out;
    CreateFontSubset(source, name, 0, out, static_cast<std::uint16_t>(codes.size()), codes.data());
    return out;
}

// Reads the directory and checks what every subset must hold: tables in the
// fixed order, no padding between them, checksums over the written bytes.
ParsedSubset Parse(const Bytes& file)
{
    ParsedSubset p;
    EXPECT_EQ(Get32(file, 0), 0x00010000u);
    const unsigned n = Get16(file, 4);
    unsigned log = 0;
    while ((2u << log) <= n)
        ++log;
    EXPECT_EQ(Get16(file, 6), 16u << log);
    EXPECT_EQ(Get16(file, 8), log);
    EXPECT_EQ(Get16(file, 10), 16 * n - (16u << log));
    std::size_t expectedOffset = 12 + 16 * n;
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t e = 12 + 16 * i;
        std::string tag(file.begin() + static_cast<long>(e), file.begin() + static_cast<long>(e + 4));
        const std::uint32_t offset = Get32(file, e + 8), length = Get32(file, e + 12);
        EXPECT_EQ(offset, expectedOffset) << tag;
        EXPECT_LE(offset + length, file.size()) << tag;
        Bytes table(file.begin() + offset, file.begin() + offset + length);
        EXPECT_EQ(Get32(file, e + 4), TAnsiFontSubset::TableChecksum(table.data(), table.size())) << tag;
        expectedOffset = offset + length;
        p.Order.push_back(tag);
        p.Tables[tag] = std::move(table);
    }
    EXPECT_EQ(expectedOffset, file.size());
    return p;
}

// FreeType holding one face, released with it.
struct FreeTypeFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    Bytes Data;
    explicit FreeTypeFace(Bytes bytes) : Data(std::move(bytes))
    {
        FT_Init_FreeType(&Library);
        if (FT_New_Memory_Face(Library, Data.data(), static_cast<FT_Long>(Data.size()), 0, &Face) != 0)
            Face = nullptr;
    }
    ~FreeTypeFace()
    {
        if (Face)
            FT_Done_Face(Face);
        FT_Done_FreeType(Library);
    }
};

struct Outline {
    std::vector<FT_Vector> Points;
    std::vector<char> Tags;
    std::vector<short> Contours;
    FT_Pos Advance = 0;
    bool operator==(const Outline& o) const
    {
        auto same = [](const FT_Vector& a, const FT_Vector& b) { return a.x == b.x && a.y == b.y; };
        return std::equal(Points.begin(), Points.end(), o.Points.begin(), o.Points.end(), same) &&
               Tags == o.Tags && Contours == o.Contours && Advance == o.Advance;
    }
};

Outline LoadOutline(FT_Face face, FT_UInt glyph)
{
    Outline o;
    EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    const FT_Outline& ol = face->glyph->outline;
    o.Points.assign(ol.points, ol.points + ol.n_points);
    o.Tags.assign(ol.tags, ol.tags + ol.n_points);
    o.Contours.assign(ol.contours, ol.contours + ol.n_contours);
    o.Advance = face->glyph->metrics.horiAdvance;
    return o;
}

std::vector<std::uint16_t> CodesOf(const std::string& text)
{
    std::vector<std::uint16_t> codes;
    for (unsigned char c : text)
        codes.push_back(WinAnsiToUnicode(c));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

std::string PrintableWinAnsi()
{
    std::string s;
    for (int c = 33; c < 256; ++c)
        if (c != 127 && c != 129 && c != 141 && c != 143 && c != 144 && c != 157 && c != 160)
            s.push_back(static_cast<char>(c));
    return s;
}

struct InstalledCase {
    const char* Family;
    std::string Text;
};

class SubsetOfInstalledFace : public ::testing::TestWithParam<InstalledCase> {};

// The subset loads, and every drawn code reaches, through both character
// maps, the same outline and advance as in the source font.
TEST_P(SubsetOfInstalledFace, EveryCodeReachesItsSourceOutline)
{
    const InstalledCase& c = GetParam();
    const TableMapSource source = InstalledTables(c.Family);
    ASSERT_FALSE(source.Tables.empty()) << c.Family;
    const Bytes file = Subset(source, CodesOf(c.Text));
    const ParsedSubset parsed = Parse(file);
    EXPECT_EQ(parsed.Order, (std::vector<std::string>{"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx",
                                                      "loca", "maxp", "name", "post", "prep"}));
    EXPECT_EQ(parsed.Tables.at("name").size(), 260u);
    EXPECT_EQ(parsed.Tables.at("post").size(), 52u);
    EXPECT_EQ(Get16(parsed.Tables.at("head"), 50), 0);
    const std::uint16_t numGlyphs = Get16(parsed.Tables.at("maxp"), 4);
    EXPECT_EQ(Get16(parsed.Tables.at("hhea"), 34), numGlyphs);
    EXPECT_EQ(parsed.Tables.at("hmtx").size(), 4u * numGlyphs);
    EXPECT_EQ(parsed.Tables.at("loca").size(), 2u * (numGlyphs + 1));

    FreeTypeFace sub(file), src(source.Whole);
    ASSERT_NE(sub.Face, nullptr);
    ASSERT_NE(src.Face, nullptr);
    EXPECT_EQ(sub.Face->num_glyphs, numGlyphs);
    FT_CharMap unicode = nullptr, bytes = nullptr;
    for (int i = 0; i < sub.Face->num_charmaps; ++i) {
        FT_CharMap m = sub.Face->charmaps[i];
        if (m->platform_id == 3 && m->encoding_id == 1)
            unicode = m;
        if (m->platform_id == 1 && m->encoding_id == 0)
            bytes = m;
    }
    ASSERT_TRUE(unicode && bytes);
    FT_Select_Charmap(src.Face, FT_ENCODING_UNICODE);
    std::string drawn = c.Text;
    if (drawn.size() == 1)
        drawn += '"'; // a one-character font also carries the double quote
    for (unsigned char b : drawn) {
        const std::uint16_t code = WinAnsiToUnicode(b);
        const FT_UInt srcGlyph = FT_Get_Char_Index(src.Face, code);
        ASSERT_NE(srcGlyph, 0u) << code;
        FT_Set_Charmap(sub.Face, unicode);
        const FT_UInt viaUnicode = FT_Get_Char_Index(sub.Face, code);
        if (b == 255) {
            // U+00FF has no single-byte code in the reverse mapping: its glyph
            // is written but no character reaches it.
            EXPECT_EQ(viaUnicode, 0u);
            continue;
        }
        FT_Set_Charmap(sub.Face, bytes);
        const FT_UInt viaByte = FT_Get_Char_Index(sub.Face, b);
        EXPECT_EQ(viaUnicode, viaByte) << code;
        ASSERT_GE(viaUnicode, 3u) << code;
        EXPECT_TRUE(LoadOutline(sub.Face, viaUnicode) == LoadOutline(src.Face, srcGlyph)) << "code " << code;
    }
    // The space always goes to the empty glyph 2.
    FT_Set_Charmap(sub.Face, unicode);
    EXPECT_EQ(FT_Get_Char_Index(sub.Face, 32), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, SubsetOfInstalledFace,
    ::testing::Values(InstalledCase{"DejaVu Sans", "A"}, InstalledCase{"DejaVu Sans", "AB"},
                      InstalledCase{"DejaVu Sans", PrintableWinAnsi()}, InstalledCase{"DejaVu Sans", "\xE9t\xE9"},
                      InstalledCase{"Liberation Sans", "A"}, InstalledCase{"Liberation Sans", "AB"},
                      InstalledCase{"Liberation Sans", PrintableWinAnsi()},
                      InstalledCase{"Liberation Sans", "\xC5ngstr\xF6m"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FontSubset, OneCharacterGivesExactCharacterMaps)
{
    const TableMapSource source = InstalledTables("DejaVu Sans");
    const ParsedSubset parsed = Parse(Subset(source, {65}));
    Bytes expected;
    for (std::uint32_t v : {0, 2, 1, 0})
        Put16(expected, v);
    Put32(expected, 20);
    Put16(expected, 3);
    Put16(expected, 1);
    Put32(expected, 282);
    for (std::uint32_t v : {0, 262, 0})
        Put16(expected, v);
    Bytes byteMap(256, 0);
    byteMap[32] = 2;
    byteMap[34] = 3; // the double quote precedes "A" in the source glyph order
    byteMap[65] = 4;
    expected.insert(expected.end(), byteMap.begin(), byteMap.end());
    // Four segments: space, quote, "A", the end marker.
    for (std::uint32_t v : {4, 54, 0, 8, 8, 2, 0, 32, 34, 65, 0xFFFF, 0, 32, 34, 65, 0xFFFF})
        Put16(expected, v);
    for (std::uint32_t v : {2 - 32, 3 - 34, 4 - 65, 1})
        Put16(expected, v & 0xFFFF);
    for (std::uint32_t v : {0, 0, 0, 0, 2, 3, 4})
        Put16(expected, v);
    EXPECT_EQ(parsed.Tables.at("cmap"), expected);
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 5); // three empty glyphs, quote, "A"

    Bytes post;
    for (std::uint32_t v : {0x0002u, 0u, 0u, 0u, 0xFF27u, 150u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 4u, 0u, 0u,
                            258u, 68u})
        Put16(post, v);
    post.push_back(9);
    for (char ch : std::string("afii10065"))
        post.push_back(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(parsed.Tables.at("post"), post);
    const Bytes& name = parsed.Tables.at("name");
    EXPECT_EQ(Get16(name, 2), 10);
    EXPECT_EQ(Get16(name, 4), 126);
    EXPECT_EQ(std::string(name.begin() + 126, name.begin() + 150), "ArialRegularArialArialMT");
    EXPECT_EQ(std::string(name.begin() + 150, name.begin() + 165), "Norrowen: Arial");
    EXPECT_EQ(name.back(), 0);
}

TEST(FontSubset, NothingIsWrittenForNoCodes)
{
    EXPECT_TRUE(Subset(InstalledTables("DejaVu Sans"), {}).empty());
}

TEST(FontSubset, NoBreakSpaceSecondOfTwoGetsTheQuoteAndNoGlyph)
{
    const ParsedSubset parsed = Parse(Subset(InstalledTables("DejaVu Sans"), {65, 160}));
    // "A" and the quote; the no-break space's glyph is empty and not written.
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 5);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 34], 3);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 160], 0);
}

TEST(FontSubset, CodesOutsideTheSourceMapAreDropped)
{
    const TableMapSource source = InstalledTables("DejaVu Sans");
    const Bytes with = Subset(source, {65, 66, 67, 0xF8FF});
    const Bytes without = Subset(source, {65, 66, 67});
    EXPECT_EQ(with, without);
}

TEST(FontSubset, OptionalTablesMissingShrinkTheDirectory)
{
    TableMapSource source = InstalledTables("DejaVu Sans");
    source.Tables.erase("cvt ");
    source.Tables.erase("fpgm");
    source.Tables.erase("prep");
    const Bytes file = Subset(source, {65, 66});
    const ParsedSubset parsed = Parse(file);
    EXPECT_EQ(parsed.Order, (std::vector<std::string>{"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                                      "name", "post"}));
    EXPECT_EQ(Get32(file, 12 + 8), 12u + 16 * 9);
}

TEST(FontSubset, MarlettInAnyLetterCaseIsCopiedWhole)
{
    TableMapSource source;
    source.Whole = {1, 2, 3, 4, 5};
    EXPECT_EQ(Subset(source, {65}, "mArLeTt"), source.Whole);
    source.Whole.clear();
    EXPECT_THROW(Subset(source, {65}, "Marlett"), std::runtime_error);
}

TEST(FontSubset, RequiredTablesMissingFailWithTheReadError)
{
    for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
        TableMapSource source = InstalledTables("DejaVu Sans");
        source.Tables.erase(tag);
        try {
            Subset(source, {65, 66});
            ADD_FAILURE() << tag;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Cannot recieve data from font") << tag;
        }
    }
}

TEST(FontSubset, UnusableTablesFailWithTheReadError)
{
    SyntheticFont font{{{}, OnePointGlyph()}, {{65, 1}}};
    struct Breakage {
        const char* What;
        void (*Apply)(TableMapSource&);
    };
    const Breakage cases[] = {
        {"cmap subtable past the table end", [](TableMapSource& s) { s.Tables["cmap"][11] = 0xF0; }},
        {"no Windows Unicode map", [](TableMapSource& s) { s.Tables["cmap"][7] = 10; }},
        {"head cut short", [](TableMapSource& s) { s.Tables["head"].resize(40); }},
        {"hhea cut short", [](TableMapSource& s) { s.Tables["hhea"].resize(20); }},
    };
    for (const Breakage& b : cases) {
        TableMapSource source = font.Build();
        b.Apply(source);
        EXPECT_THROW(Subset(source, {65, 66}), std::runtime_error) << b.What;
    }
}

TEST(FontSubset, OddGlyphsArePaddedSoShortOffsetsStayExact)
{
    SyntheticFont font{{{}, OnePointGlyph(), OnePointGlyph()}, {{65, 1}, {66, 2}}};
    const ParsedSubset parsed = Parse(Subset(font.Build(), {65, 66}));
    EXPECT_EQ(parsed.Tables.at("glyf").size(), 36u);
    Bytes loca;
    for (std::uint32_t v : {0, 0, 0, 0, 9, 18})
        Put16(loca, v);
    EXPECT_EQ(parsed.Tables.at("loca"), loca);
}

TEST(FontSubset, SubsetsPastShortOffsetsFailClearly)
{
    Bytes big(40000, 0);
    big[1] = 0; // no contours: an empty outline of many bytes
    SyntheticFont font{{{}, big, big, big, big}, {{65, 1}, {66, 2}, {67, 3}, {68, 4}}};
    EXPECT_THROW(Subset(font.Build(), {65, 66, 67, 68}), std::runtime_error);
    EXPECT_NO_THROW(Subset(font.Build(), {65, 66, 67}));
}

TEST(FontSubset, ComponentsAreWrittenAndRenumbered)
{
    // Glyph 3 is built from glyphs 1 and 2; only glyph 3 has a code.
    SyntheticFont font{{{}, OnePointGlyph(), OnePointGlyph(), CompositeGlyph({1, 2})}, {{65, 3}}};
    const ParsedSubset parsed = Parse(Subset(font.Build(), {65, 66}));
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 6);
    const Bytes& glyf = parsed.Tables.at("glyf");
    // Written in source order as 3, 4, 5: the composite comes last, after two
    // 18-byte padded glyphs, and names its parts by their new numbers.
    EXPECT_EQ(Get16(glyf, 36 + 12), 3);
    EXPECT_EQ(Get16(glyf, 36 + 18), 4);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 65], 5);
}

TEST(FontSubset, HostileCompositesEndWithoutHarm)
{
    Bytes runsOff = CompositeGlyph({1});
    runsOff[11] = 0x21; // "more components follow", but the glyph ends
    Bytes bigIndex = CompositeGlyph({1, 0xFFF0});
    const struct {
        const char* What;
        SyntheticFont Font;
    } cases[] = {
        {"a glyph built from itself", {{{}, CompositeGlyph({1})}, {{65, 1}}}},
        {"two glyphs built from each other", {{{}, CompositeGlyph({2}), CompositeGlyph({1})}, {{65, 1}}}},
        {"a component record running off its glyph", {{{}, runsOff}, {{65, 1}}}},
        {"a component index past the glyph count", {{{}, bigIndex}, {{65, 1}}}},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_NO_THROW(out = Subset(c.Font.Build(), {65, 66, 67})) << c.What;
        Parse(out);
    }
}

TEST(FontSubset, SegmentsOutOfOrderMapEachCodeThroughItsFirstSegment)
{
    // Code 66 comes first in the map and 65 second; a third segment repeats
    // 65 for another glyph, which the first segment holding 65 overrules.
    SyntheticFont font{{{}, OnePointGlyph(), OnePointGlyph(), OnePointGlyph()}, {{66, 1}, {65, 2}, {65, 3}}};
    const ParsedSubset parsed = Parse(Subset(font.Build(), {65, 66, 67}));
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 5);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 65], 4);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 66], 3);
}

TEST(FontSubset, GlyphIdArrayZeroIsTheMissingGlyphAndShortArraysReadAsMissing)
{
    // One segment 65..68 that maps through its glyph-id array {1, 0, 2} with a
    // delta of 1: 65 reaches glyph 2, 66 has no glyph (the delta must not turn
    // its 0 into glyph 1), 67 reaches glyph 3, and 68 lies past the array.
    SyntheticFont font{{{}, OnePointGlyph(), OnePointGlyph(), OnePointGlyph()}, {}};
    TableMapSource source = font.Build();
    Bytes sub;
    for (std::uint32_t v : {4, 38, 0, 4, 4, 1, 0}) // format .. rangeShift, two segments
        Put16(sub, v);
    for (std::uint32_t v : {68, 0xFFFF, 0, 65, 0xFFFF, 1, 1, 4, 0, 1, 0, 2})
        Put16(sub, v); // ends, pad, starts, deltas, range offsets, glyph ids
    Bytes cmap;
    for (std::uint32_t v : {0, 1, 3, 1})
        Put16(cmap, v);
    Put32(cmap, 12);
    cmap.insert(cmap.end(), sub.begin(), sub.end());
    source.Tables["cmap"] = cmap;

    const ParsedSubset parsed = Parse(Subset(source, {65, 66, 67, 68}));
    // Glyphs 2 and 3 only, as new glyphs 3 and 4.
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 5);
    const Bytes& map = parsed.Tables.at("cmap");
    EXPECT_EQ(map[26 + 65], 3);
    EXPECT_EQ(map[26 + 66], 0);
    EXPECT_EQ(map[26 + 67], 4);
    EXPECT_EQ(map[26 + 68], 0);
}

TEST(FontSubset, GlyphsOutsideTheGlyphTableAreLeftOut)
{
    SyntheticFont font{{{}, OnePointGlyph(), OnePointGlyph()}, {{65, 1}, {66, 2}}};
    TableMapSource source = font.Build();
    Bytes& loca = source.Tables["loca"];
    loca[loca.size() - 2] = 0x7F; // glyph 2 ends far past "glyf"
    const ParsedSubset parsed = Parse(Subset(source, {65, 66, 67}));
    EXPECT_EQ(Get16(parsed.Tables.at("maxp"), 4), 4);
    EXPECT_EQ(parsed.Tables.at("cmap")[26 + 66], 0);
}

// Cut and scrambled copies of a real font: the subsetter either fails with an
// exception or writes a file; it never reads outside its buffers (checked
// under the sanitizers).
TEST(FontSubset, DamagedFontFilesNeverCrash)
{
    const Bytes whole = InstalledTables("Liberation Sans").Whole;
    ASSERT_FALSE(whole.empty());
    std::mt19937 random(20261216);
    const std::vector<std::uint16_t> codes = {65, 66, 0xE9};
    for (int round = 0; round < 60; ++round) {
        Bytes damaged = whole;
        if (round % 2 == 0) {
            damaged.resize(random() % whole.size());
        } else {
            // Scramble bytes of the directory and the start of the tables.
            for (int k = 0; k < 40; ++k)
                damaged[random() % std::min<std::size_t>(damaged.size(), 4096)] = static_cast<std::uint8_t>(random());
        }
        try {
            Bytes out;
            CreateFontSubset(MemoryFontTableSource(damaged), "Damaged", 0, out, 3, codes.data());
        } catch (const std::runtime_error&) {
        }
    }
}

} // namespace
} // namespace vellora
