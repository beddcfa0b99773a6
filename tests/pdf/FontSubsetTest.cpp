// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "SubsetTestFont.h"
#include "pdf/TrueTypeSubset.h"
#include "pdf/WinAnsi.h"

namespace vellora {
namespace {

using namespace vellora::testing;

// Runs CreateFontSubset on installed, synthetic and damaged fonts and checks the TrueType file
// that comes out. Source tables come from a FontTableSource, and the codes go in as Unicode values
// while the result is read back as raw big-endian bytes. Parse checks the directory and splits the
// file into tables, which the tests then compare with exact bytes or sizes. For installed faces
// FreeType also opens both source and subset, so that outlines can be compared glyph by glyph. New
// glyphs 0 to 2 are empty, so glyphs taken from the source start at 3.
Bytes Subset(const FontTableSource& Source, const std::vector<std::uint16_t>& Codes,
             const std::string& Name = "Test Face") {
    Bytes Out;
    CreateFontSubset(Source, Name, 0, Out, static_cast<std::uint16_t>(Codes.size()), Codes.data());
    return Out;
}

// Reads the directory and checks what every subset must hold: tables in the
// fixed order, no padding between them, checksums over the written bytes.
ParsedSubset Parse(const Bytes& File) {
    ParsedSubset P;
    EXPECT_EQ(Get32(File, 0), 0x00010000u);
    const unsigned N = Get16(File, 4);
    // Log becomes the exponent of the largest power of two not above N. For 12 tables it is 3, so
    // the three search fields must be 128, 3 and 192 - 128 = 64.
    unsigned Log = 0;
    while ((2u << Log) <= N) ++Log;
    EXPECT_EQ(Get16(File, 6), 16u << Log);
    EXPECT_EQ(Get16(File, 8), Log);
    EXPECT_EQ(Get16(File, 10), 16 * N - (16u << Log));
    std::size_t ExpectedOffset = 12 + 16 * N;
    for (unsigned I = 0; I < N; ++I) {
        const std::size_t E = 12 + 16 * I;
        std::string Tag(File.begin() + static_cast<long>(E), File.begin() + static_cast<long>(E + 4));
        const std::uint32_t Offset = Get32(File, E + 8), Length = Get32(File, E + 12);
        // Each table must start exactly where the one before it ended; the check after the loop
        // makes the last one end with the file.
        EXPECT_EQ(Offset, ExpectedOffset) << Tag;
        EXPECT_LE(Offset + Length, File.size()) << Tag;
        Bytes Table(File.begin() + Offset, File.begin() + Offset + Length);
        EXPECT_EQ(Get32(File, E + 4), TAnsiFontSubset::TableChecksum(Table.data(), Table.size())) << Tag;
        ExpectedOffset = Offset + Length;
        P.Order.push_back(Tag);
        P.Tables[Tag] = std::move(Table);
    }
    EXPECT_EQ(ExpectedOffset, File.size());
    return P;
}

// FreeType holding one face, released with it.
struct FreeTypeFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    // FreeType does not copy a memory face's bytes, so the buffer must live as long as Face.
    // Members are destroyed only after the destructor body has run, which keeps this true.
    Bytes Data;
    explicit FreeTypeFace(Bytes Bytes) : Data(std::move(Bytes)) {
        FT_Init_FreeType(&Library);
        // Reads from Data, since the parameter has already been moved from. A null Face tells the
        // caller that the font did not load.
        if (FT_New_Memory_Face(Library, Data.data(), static_cast<FT_Long>(Data.size()), 0, &Face) != 0) Face = nullptr;
    }
    ~FreeTypeFace() {
        // The face goes first: FT_Done_FreeType also frees the faces still open in its library, so
        // the opposite order would release this one twice.
        if (Face) FT_Done_Face(Face);
        FT_Done_FreeType(Library);
    }
};

struct Outline {
    std::vector<FT_Vector> Points;
    std::vector<char> Tags;
    std::vector<short> Contours;
    FT_Pos Advance = 0;
    // FT_Vector is a C struct without operator==, hence the lambda. The four-iterator form of
    // std::equal also returns false when the point counts differ.
    bool operator==(const Outline& O) const {
        auto Same = [](const FT_Vector& A, const FT_Vector& B) { return A.x == B.x && A.y == B.y; };
        return std::equal(Points.begin(), Points.end(), O.Points.begin(), O.Points.end(), Same) && Tags == O.Tags &&
               Contours == O.Contours && Advance == O.Advance;
    }
};

Outline LoadOutline(FT_Face Face, FT_UInt Glyph) {
    Outline O;
    // Without scaling or hinting the values are whole font units, so no size has to be set and two
    // files can be compared exactly.
    EXPECT_EQ(FT_Load_Glyph(Face, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    const FT_Outline& Ol = Face->glyph->outline;
    // The points are copied because the next FT_Load_Glyph on the same face overwrites its glyph
    // slot.
    O.Points.assign(Ol.points, Ol.points + Ol.n_points);
    O.Tags.assign(Ol.tags, Ol.tags + Ol.n_points);
    O.Contours.assign(Ol.contours, Ol.contours + Ol.n_contours);
    O.Advance = Face->glyph->metrics.horiAdvance;
    return O;
}

std::vector<std::uint16_t> CodesOf(const std::string& Text) {
    std::vector<std::uint16_t> Codes;
    for (unsigned char C : Text) Codes.push_back(WinAnsiToUnicode(C));
    // Sorting comes after the mapping because byte order is not code order: byte 0x80 becomes
    // U+20AC, above 0xFF. Duplicates must be neighbours for std::unique, so "\xE9t\xE9" gives
    // {0x74, 0xE9}.
    std::sort(Codes.begin(), Codes.end());
    Codes.erase(std::unique(Codes.begin(), Codes.end()), Codes.end());
    return Codes;
}

std::string PrintableWinAnsi() {
    std::string S;
    // Leaves out the space, the no-break space, 127 and the unassigned bytes, since the test using
    // this text demands a source glyph and a new glyph of at least 3 for each byte. That leaves
    // 223 - 7 = 216 characters.
    for (int C = 33; C < 256; ++C)
        if (C != 127 && C != 129 && C != 141 && C != 143 && C != 144 && C != 157 && C != 160)
            S.push_back(static_cast<char>(C));
    return S;
}

struct InstalledCase {
    const char* Family;
    // Windows-1252 bytes, not UTF-8.
    std::string Text;
};

class SubsetOfInstalledFace : public ::testing::TestWithParam<InstalledCase> {};

// The subset loads, and every drawn code reaches, through both character
// maps, the same outline and advance as in the source font.
TEST_P(SubsetOfInstalledFace, EveryCodeReachesItsSourceOutline) {
    const InstalledCase& C = GetParam();
    const TableMapSource Source = InstalledTables(C.Family);
    ASSERT_FALSE(Source.Tables.empty()) << C.Family;
    const Bytes File = Subset(Source, CodesOf(C.Text));
    const ParsedSubset Parsed = Parse(File);
    EXPECT_EQ(Parsed.Order, (std::vector<std::string>{"cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                                      "maxp", "name", "post", "prep"}));
    EXPECT_EQ(Parsed.Tables.at("name").size(), 260u);
    EXPECT_EQ(Parsed.Tables.at("post").size(), 52u);
    // Format 0 in "head" means two-byte loca offsets, which is why the loca size below is 2 *
    // (NumGlyphs + 1); the extra entry marks the end of the last glyph.
    EXPECT_EQ(Get16(Parsed.Tables.at("head"), 50), 0);
    const std::uint16_t NumGlyphs = Get16(Parsed.Tables.at("maxp"), 4);
    // Every glyph has its own advance, so each "hmtx" entry takes the full four bytes.
    EXPECT_EQ(Get16(Parsed.Tables.at("hhea"), 34), NumGlyphs);
    EXPECT_EQ(Parsed.Tables.at("hmtx").size(), 4u * NumGlyphs);
    EXPECT_EQ(Parsed.Tables.at("loca").size(), 2u * (NumGlyphs + 1));

    FreeTypeFace Sub(File), Src(Source.Whole);
    ASSERT_NE(Sub.Face, nullptr);
    ASSERT_NE(Src.Face, nullptr);
    EXPECT_EQ(Sub.Face->num_glyphs, NumGlyphs);
    FT_CharMap Unicode = nullptr, Bytes = nullptr;
    for (int I = 0; I < Sub.Face->num_charmaps; ++I) {
        FT_CharMap M = Sub.Face->charmaps[I];
        // Platform 3 with encoding 1 is the Windows Unicode map; platform 1 with encoding 0 is Mac
        // Roman, looked up by single byte.
        if (M->platform_id == 3 && M->encoding_id == 1) Unicode = M;
        if (M->platform_id == 1 && M->encoding_id == 0) Bytes = M;
    }
    ASSERT_TRUE(Unicode && Bytes);
    FT_Select_Charmap(Src.Face, FT_ENCODING_UNICODE);
    std::string Drawn = C.Text;
    if (Drawn.size() == 1) Drawn += '"'; // a one-character font also carries the double quote
    for (unsigned char B : Drawn) {
        const std::uint16_t Code = WinAnsiToUnicode(B);
        const FT_UInt SrcGlyph = FT_Get_Char_Index(Src.Face, Code);
        // Glyph 0 is the missing glyph. Stopping here keeps two missing glyphs from being compared
        // as if they were the character.
        ASSERT_NE(SrcGlyph, 0u) << Code;
        // FT_Get_Char_Index uses whichever map is selected, so the map is switched before each
        // lookup; otherwise both results could come from the same one.
        FT_Set_Charmap(Sub.Face, Unicode);
        const FT_UInt ViaUnicode = FT_Get_Char_Index(Sub.Face, Code);
        FT_Set_Charmap(Sub.Face, Bytes);
        const FT_UInt ViaByte = FT_Get_Char_Index(Sub.Face, B);
        EXPECT_EQ(ViaUnicode, ViaByte) << Code;
        ASSERT_GE(ViaUnicode, 3u) << Code;
        // FreeType resolves composite glyphs into one outline, so this also covers parts that were
        // given new numbers.
        EXPECT_TRUE(LoadOutline(Sub.Face, ViaUnicode) == LoadOutline(Src.Face, SrcGlyph)) << "code " << Code;
    }
    // The space always goes to the empty glyph 2.
    FT_Set_Charmap(Sub.Face, Unicode);
    EXPECT_EQ(FT_Get_Char_Index(Sub.Face, 32), 2u);
}

// Cases are named by index because GoogleTest allows only letters, digits and underscores in
// names, and the family names contain spaces.
INSTANTIATE_TEST_SUITE_P(Faces, SubsetOfInstalledFace,
                         ::testing::Values(InstalledCase{"DejaVu Sans", "A"}, InstalledCase{"DejaVu Sans", "AB"},
                                           InstalledCase{"DejaVu Sans", PrintableWinAnsi()},
                                           InstalledCase{"DejaVu Sans", "\xE9t\xE9"},
                                           InstalledCase{"Liberation Sans", "A"},
                                           InstalledCase{"Liberation Sans", "AB"},
                                           InstalledCase{"Liberation Sans", PrintableWinAnsi()},
                                           InstalledCase{"Liberation Sans", "\xC5ngstr\xF6m"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FontSubset, OneCharacterGivesExactCharacterMaps) {
    const TableMapSource Source = InstalledTables("DejaVu Sans");
    const ParsedSubset Parsed = Parse(Subset(Source, {65}));
    Bytes Expected;
    // Version 0 and two maps. The first record's offset is 4 + 2 * 8 = 20, right after the two
    // records; the second is 20 + 262 = 282, right after the byte map.
    for (std::uint32_t V : {0, 2, 1, 0}) Put16(Expected, V);
    Put32(Expected, 20);
    Put16(Expected, 3);
    Put16(Expected, 1);
    Put32(Expected, 282);
    // Format 0, length 6 + 256 = 262, language 0. The glyph array therefore starts at 20 + 6 = 26
    // in the table, which is the 26 other tests add to a code.
    for (std::uint32_t V : {0, 262, 0}) Put16(Expected, V);
    Bytes ByteMap(256, 0);
    ByteMap[32] = 2;
    ByteMap[34] = 3; // the double quote precedes "A" in the source glyph order
    ByteMap[65] = 4;
    Expected.insert(Expected.end(), ByteMap.begin(), ByteMap.end());
    // Four segments: space, quote, "A", the end marker.
    for (std::uint32_t V : {4, 54, 0, 8, 8, 2, 0, 32, 34, 65, 0xFFFF, 0, 32, 34, 65, 0xFFFF}) Put16(Expected, V);
    // A delta is glyph minus code modulo 65536, so the space gives 2 - 32 = -30, stored as 0xFFE2.
    // The end marker's 1 turns 0xFFFF into glyph 0.
    for (std::uint32_t V : {2 - 32, 3 - 34, 4 - 65, 1}) Put16(Expected, V & 0xFFFF);
    // Four zero range offsets make the deltas decide the glyph. The three glyph ids after them
    // bring the length to 48 + 6 = 54, as stated in the header.
    for (std::uint32_t V : {0, 0, 0, 0, 2, 3, 4}) Put16(Expected, V);
    EXPECT_EQ(Parsed.Tables.at("cmap"), Expected);
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 5); // three empty glyphs, quote, "A"

    Bytes Post;
    for (std::uint32_t V :
         {0x0002u, 0u, 0u, 0u, 0xFF27u, 150u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 4u, 0u, 0u, 258u, 68u})
        Put16(Post, V);
    // A length byte precedes the glyph name. With 42 bytes before it and nine letters after it,
    // the table has the 52 bytes that the installed faces give too.
    Post.push_back(9);
    for (char Ch : std::string("afii10065")) Post.push_back(static_cast<std::uint8_t>(Ch));
    EXPECT_EQ(Parsed.Tables.at("post"), Post);
    const Bytes& Name = Parsed.Tables.at("name");
    EXPECT_EQ(Get16(Name, 2), 10);
    // The strings start after the 6-byte header and ten 12-byte records: 6 + 120 = 126.
    EXPECT_EQ(Get16(Name, 4), 126);
    EXPECT_EQ(std::string(Name.begin() + 126, Name.begin() + 150), "ArialRegularArialArialMT");
    EXPECT_EQ(std::string(Name.begin() + 150, Name.begin() + 165), "Norrowen: Arial");
    EXPECT_EQ(Name.back(), 0);
}

TEST(FontSubset, NothingIsWrittenForNoCodes) {
    // An empty vector may have a null data pointer, so the count of 0 alone must end the work,
    // with no header written.
    EXPECT_TRUE(Subset(InstalledTables("DejaVu Sans"), {}).empty());
}

TEST(FontSubset, NoBreakSpaceSecondOfTwoGetsTheQuoteAndNoGlyph) {
    const ParsedSubset Parsed = Parse(Subset(InstalledTables("DejaVu Sans"), {65, 160}));
    // "A" and the quote; the no-break space's glyph is empty and not written.
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 5);
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 34], 3);
    // Byte 160 gives glyph 0 and does not share glyph 2 with the space.
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 160], 0);
}

TEST(FontSubset, CodesOutsideTheSourceMapAreDropped) {
    const TableMapSource Source = InstalledTables("DejaVu Sans");
    const Bytes With = Subset(Source, {65, 66, 67, 0xF8FF});
    const Bytes Without = Subset(Source, {65, 66, 67});
    // The files must match byte for byte, so a dropped code leaves no glyph, map segment or
    // changed count behind.
    EXPECT_EQ(With, Without);
}

TEST(FontSubset, OptionalTablesMissingShrinkTheDirectory) {
    TableMapSource Source = InstalledTables("DejaVu Sans");
    Source.Tables.erase("cvt ");
    Source.Tables.erase("fpgm");
    Source.Tables.erase("prep");
    const Bytes File = Subset(Source, {65, 66});
    const ParsedSubset Parsed = Parse(File);
    EXPECT_EQ(Parsed.Order,
              (std::vector<std::string>{"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}));
    // Reads the offset field of the first directory entry. Nine entries put the first table at 12
    // + 144 = 156; twelve would put it at 204.
    EXPECT_EQ(Get32(File, 12 + 8), 12u + 16 * 9);
}

TEST(FontSubset, MarlettInAnyLetterCaseIsCopiedWhole) {
    TableMapSource Source;
    Source.Whole = {1, 2, 3, 4, 5};
    // These five bytes are no font and the table map is empty, so success shows that the name is
    // handled before any table is read.
    EXPECT_EQ(Subset(Source, {65}, "mArLeTt"), Source.Whole);
    Source.Whole.clear();
    EXPECT_THROW(Subset(Source, {65}, "Marlett"), std::runtime_error);
}

TEST(FontSubset, RequiredTablesMissingFailWithTheReadError) {
    for (const char* Tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
        TableMapSource Source = InstalledTables("DejaVu Sans");
        Source.Tables.erase(Tag);
        // A plain try block is used because the message is checked as well as the type;
        // ADD_FAILURE reports a call that does not throw.
        try {
            Subset(Source, {65, 66});
            ADD_FAILURE() << Tag;
        } catch (const std::runtime_error& E) {
            EXPECT_STREQ(E.what(), "Cannot recieve data from font") << Tag;
        }
    }
}

TEST(FontSubset, UnusableTablesFailWithTheReadError) {
    SyntheticFont Font{{{}, OnePointGlyph()}, {{65, 1}}};
    struct Breakage {
        const char* What;
        void (*Apply)(TableMapSource&);
    };
    // Byte 11 of "cmap" is the low end of the first record's offset, and byte 7 that of its
    // encoding id. At 40 bytes "head" no longer reaches the loca format at 50, and at 20 bytes
    // "hhea" no longer reaches the metric count at 34.
    const Breakage Cases[] = {
        {"cmap subtable past the table end", [](TableMapSource& S) { S.Tables["cmap"][11] = 0xF0; }},
        {"no Windows Unicode map", [](TableMapSource& S) { S.Tables["cmap"][7] = 10; }},
        {"head cut short", [](TableMapSource& S) { S.Tables["head"].resize(40); }},
        {"hhea cut short", [](TableMapSource& S) { S.Tables["hhea"].resize(20); }},
    };
    for (const Breakage& B : Cases) {
        // Built anew for each case so that one breakage does not carry over into the next.
        TableMapSource Source = Font.Build();
        B.Apply(Source);
        EXPECT_THROW(Subset(Source, {65, 66}), std::runtime_error) << B.What;
    }
}

TEST(FontSubset, OddGlyphsArePaddedSoShortOffsetsStayExact) {
    SyntheticFont Font{{{}, OnePointGlyph(), OnePointGlyph()}, {{65, 1}, {66, 2}}};
    const ParsedSubset Parsed = Parse(Subset(Font.Build(), {65, 66}));
    EXPECT_EQ(Parsed.Tables.at("glyf").size(), 36u);
    Bytes Loca;
    // Short offsets are stored halved, so only even positions can be expressed. The first three
    // glyphs are empty, and the two real ones end at 18 / 2 = 9 and 36 / 2 = 18.
    for (std::uint32_t V : {0, 0, 0, 0, 9, 18}) Put16(Loca, V);
    EXPECT_EQ(Parsed.Tables.at("loca"), Loca);
}

TEST(FontSubset, SubsetsPastShortOffsetsFailClearly) {
    Bytes Big(40000, 0);
    Big[1] = 0; // no contours: an empty outline of many bytes
    // A short offset reaches at most 65535 * 2 = 131070 bytes. Four glyphs need 160000 and must
    // fail, while three need 120000 and still fit.
    SyntheticFont Font{{{}, Big, Big, Big, Big}, {{65, 1}, {66, 2}, {67, 3}, {68, 4}}};
    EXPECT_THROW(Subset(Font.Build(), {65, 66, 67, 68}), std::runtime_error);
    EXPECT_NO_THROW(Subset(Font.Build(), {65, 66, 67}));
}

TEST(FontSubset, ComponentsAreWrittenAndRenumbered) {
    // Glyph 3 is built from glyphs 1 and 2; only glyph 3 has a code.
    SyntheticFont Font{{{}, OnePointGlyph(), OnePointGlyph(), CompositeGlyph({1, 2})}, {{65, 3}}};
    const ParsedSubset Parsed = Parse(Subset(Font.Build(), {65, 66}));
    // Code 66 is not in the map, so code 65 alone brings in the composite and its two parts: 3 + 3
    // = 6 glyphs.
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 6);
    const Bytes& Glyf = Parsed.Tables.at("glyf");
    // Written in source order as 3, 4, 5: the composite comes last, after two
    // 18-byte padded glyphs, and names its parts by their new numbers.
    EXPECT_EQ(Get16(Glyf, 36 + 12), 3);
    // The composite starts at 36. After its 10-byte header each part has two bytes of flags before
    // its glyph index, which puts the first index at 12 and the second, one 6-byte record later,
    // at 18.
    EXPECT_EQ(Get16(Glyf, 36 + 18), 4);
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 65], 5);
}

TEST(FontSubset, HostileCompositesEndWithoutHarm) {
    Bytes RunsOff = CompositeGlyph({1});
    // Byte 11 is the low byte of the first part's flags. Bit 0x20 announces another record, and
    // bit 0x01 widens the two arguments to words.
    RunsOff[11] = 0x21; // "more components follow", but the glyph ends
    Bytes BigIndex = CompositeGlyph({1, 0xFFF0});
    const struct {
        const char* What;
        SyntheticFont Font;
    } Cases[] = {
        {"a glyph built from itself", {{{}, CompositeGlyph({1})}, {{65, 1}}}},
        {"two glyphs built from each other", {{{}, CompositeGlyph({2}), CompositeGlyph({1})}, {{65, 1}}}},
        {"a component record running off its glyph", {{{}, RunsOff}, {{65, 1}}}},
        {"a component index past the glyph count", {{{}, BigIndex}, {{65, 1}}}},
    };
    // A walk that followed parts without noticing glyphs already taken would not end on the first
    // two cases. The output must also pass Parse, so surviving the input is not enough.
    for (const auto& C : Cases) {
        Bytes Out;
        EXPECT_NO_THROW(Out = Subset(C.Font.Build(), {65, 66, 67})) << C.What;
        Parse(Out);
    }
}

TEST(FontSubset, SegmentsOutOfOrderMapEachCodeThroughItsFirstSegment) {
    // Code 66 comes first in the map and 65 second; a third segment repeats
    // 65 for another glyph, which the first segment holding 65 overrules.
    SyntheticFont Font{{{}, OnePointGlyph(), OnePointGlyph(), OnePointGlyph()}, {{66, 1}, {65, 2}, {65, 3}}};
    const ParsedSubset Parsed = Parse(Subset(Font.Build(), {65, 66, 67}));
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 5);
    // New numbers follow source glyph order, not code order: 66 uses source glyph 1 and becomes 3,
    // while 65 uses source glyph 2 and becomes 4.
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 65], 4);
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 66], 3);
}

TEST(FontSubset, GlyphIdArrayZeroIsTheMissingGlyphAndShortArraysReadAsMissing) {
    // One segment 65..68 that maps through its glyph-id array {1, 0, 2} with a
    // delta of 1: 65 reaches glyph 2, 66 has no glyph (the delta must not turn
    // its 0 into glyph 1), 67 reaches glyph 3, and 68 lies past the array.
    SyntheticFont Font{{{}, OnePointGlyph(), OnePointGlyph(), OnePointGlyph()}, {}};
    TableMapSource Source = Font.Build();
    Bytes Sub;
    for (std::uint32_t V : {4, 38, 0, 4, 4, 1, 0}) // format .. rangeShift, two segments
        Put16(Sub, V);
    // The range offset counts from its own position: 4 bytes skip the two offsets and land on the
    // first glyph id. Code 65 reads 1 and adds the delta to get 2; code 67 reads 2 and gets 3.
    for (std::uint32_t V : {68, 0xFFFF, 0, 65, 0xFFFF, 1, 1, 4, 0, 1, 0, 2})
        Put16(Sub, V); // ends, pad, starts, deltas, range offsets, glyph ids
    Bytes Cmap;
    for (std::uint32_t V : {0, 1, 3, 1}) Put16(Cmap, V);
    // The subtable follows the 4-byte header and a single 8-byte record.
    Put32(Cmap, 12);
    Cmap.insert(Cmap.end(), Sub.begin(), Sub.end());
    Source.Tables["cmap"] = Cmap;

    const ParsedSubset Parsed = Parse(Subset(Source, {65, 66, 67, 68}));
    // Glyphs 2 and 3 only, as new glyphs 3 and 4.
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 5);
    const Bytes& Map = Parsed.Tables.at("cmap");
    EXPECT_EQ(Map[26 + 65], 3);
    EXPECT_EQ(Map[26 + 66], 0);
    EXPECT_EQ(Map[26 + 67], 4);
    EXPECT_EQ(Map[26 + 68], 0);
}

TEST(FontSubset, GlyphsOutsideTheGlyphTableAreLeftOut) {
    SyntheticFont Font{{{}, OnePointGlyph(), OnePointGlyph()}, {{65, 1}, {66, 2}}};
    TableMapSource Source = Font.Build();
    Bytes& Loca = Source.Tables["loca"];
    Loca[Loca.size() - 2] = 0x7F; // glyph 2 ends far past "glyf"
    const ParsedSubset Parsed = Parse(Subset(Source, {65, 66, 67}));
    // Glyph 1 keeps its valid range, so three empty glyphs and one real one remain, and code 66
    // maps to 0.
    EXPECT_EQ(Get16(Parsed.Tables.at("maxp"), 4), 4);
    EXPECT_EQ(Parsed.Tables.at("cmap")[26 + 66], 0);
}

// Cut and scrambled copies of a real font: the subsetter either fails with an
// exception or writes a file; it never reads outside its buffers (checked
// under the sanitizers).
TEST(FontSubset, DamagedFontFilesNeverCrash) {
    const Bytes Whole = InstalledTables("Liberation Sans").Whole;
    ASSERT_FALSE(Whole.empty());
    // A fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 Random(20261216);
    const std::vector<std::uint16_t> Codes = {65, 66, 0xE9};
    for (int Round = 0; Round < 60; ++Round) {
        Bytes Damaged = Whole;
        if (Round % 2 == 0) {
            // The remainder is below the full size, so the copy is always shorter and may even be
            // empty.
            Damaged.resize(Random() % Whole.size());
        } else {
            // Scramble bytes of the directory and the start of the tables.
            for (int K = 0; K < 40; ++K)
                Damaged[Random() % std::min<std::size_t>(Damaged.size(), 4096)] = static_cast<std::uint8_t>(Random());
        }
        // Only std::runtime_error counts as a proper refusal. Another type, such as
        // std::out_of_range or std::bad_alloc, escapes and fails the test.
        try {
            Bytes Out;
            CreateFontSubset(MemoryFontTableSource(Damaged), "Damaged", 0, Out, 3, Codes.data());
        } catch (const std::runtime_error&) {}
    }
}

} // namespace
} // namespace vellora
