#include "pdf/TrueTypeSubset.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "pdf/WinAnsi.h"

namespace vellora {

namespace {

const char* const kCannotReceive = "Cannot recieve data from font";

[[noreturn]] void FailRead()
{
    throw std::runtime_error(kCannotReceive);
}

// Big-endian reads that yield 0 past the end, so a short table reads as nothing.
std::uint16_t U16(FontBytes b, std::size_t at)
{
    if (at + 2 > b.size() || at + 2 < at)
        return 0;
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t U32(FontBytes b, std::size_t at)
{
    if (at + 4 > b.size() || at + 4 < at)
        return 0;
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    PutU16(out, v >> 16);
    PutU16(out, v & 0xFFFF);
}

void SetU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

FontBytes Required(const FontTableSource& source, const char* tag)
{
    auto t = source.Table(FontTag(tag));
    if (!t)
        FailRead();
    return *t;
}

// A copy of the first N bytes of a table, zero-filled when it is shorter.
std::vector<std::uint8_t> Head(FontBytes t, std::size_t n)
{
    std::vector<std::uint8_t> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(std::min(n, t.size())));
    out.resize(n, 0);
    return out;
}

unsigned FloorLog2(unsigned v)
{
    unsigned r = 0;
    while (v >= 2) {
        v >>= 1;
        ++r;
    }
    return r;
}

// One component reference inside a composite glyph: where its glyph index sits.
struct ComponentRef {
    std::size_t IndexAt; // byte offset of glyphIndex inside the glyph
    std::uint16_t Glyph;
};

// Components of a composite glyph, as the TrueType layout gives them; a record
// running off the glyph ends the list.
std::vector<ComponentRef> Components(const std::uint8_t* data, std::size_t length)
{
    std::vector<ComponentRef> refs;
    if (length < 2 || data[0] != 0xFF || data[1] != 0xFF)
        return refs;
    std::size_t at = 10;
    for (;;) {
        if (at + 4 > length)
            break;
        const std::uint16_t flags = static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
        refs.push_back({at + 2, static_cast<std::uint16_t>((data[at + 2] << 8) | data[at + 3])});
        std::size_t size = 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            size += 2;
        else if (flags & 0x0040)
            size += 4;
        else if (flags & 0x0080)
            size += 8;
        at += size;
        if (!(flags & 0x0020))
            break;
    }
    return refs;
}

// The fixed naming table every subset carries: 260 bytes.
std::vector<std::uint8_t> FixedNameTable()
{
    struct Record {
        std::uint16_t Platform, Encoding, Language, Name;
        std::string Text;
    };
    const std::string copyright = std::string("Norrowen: Arial") + std::string(16, '\0');
    const Record records[] = {
        {1, 0, 0, 1, "Arial"},    {1, 0, 0, 2, "Regular"},    {1, 0, 0, 4, "Arial"},
        {1, 0, 0, 6, "ArialMT"},  {1, 0, 0, 3, copyright},    {3, 1, 1033, 1, "Arial"},
        {3, 1, 1033, 2, "Regular"}, {3, 1, 1033, 4, "Arial"}, {3, 1, 1033, 6, "ArialMT"},
        {3, 1, 1033, 3, "Norrowen: Arial"},
    };
    std::vector<std::uint8_t> out, strings;
    PutU16(out, 0);
    PutU16(out, 10);
    PutU16(out, 126);
    for (const Record& r : records) {
        const bool wide = r.Platform == 3;
        PutU16(out, r.Platform);
        PutU16(out, r.Encoding);
        PutU16(out, r.Language);
        PutU16(out, r.Name);
        PutU16(out, static_cast<std::uint32_t>(r.Text.size() * (wide ? 2 : 1)));
        PutU16(out, static_cast<std::uint32_t>(strings.size()));
        for (char c : r.Text) {
            if (wide)
                strings.push_back(0);
            strings.push_back(static_cast<std::uint8_t>(c));
        }
    }
    out.insert(out.end(), strings.begin(), strings.end());
    out.push_back(0);
    return out;
}

// The fixed PostScript table every subset carries: 52 bytes.
std::vector<std::uint8_t> FixedPostTable()
{
    std::vector<std::uint8_t> out;
    PutU32(out, 0x00020000);
    PutU32(out, 0);
    PutU16(out, static_cast<std::uint16_t>(-217));
    PutU16(out, 150);
    PutU32(out, 0);
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    PutU16(out, 4);
    for (std::uint16_t index : {0, 0, 258, 68})
        PutU16(out, index);
    const std::string name = "afii10065";
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

} // namespace

std::uint32_t TAnsiFontSubset::TableChecksum(const std::uint8_t* Bytes, std::size_t Length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < Length ? Bytes[i + k] : 0);
        sum += word;
    }
    return sum;
}

void TAnsiFontSubset::ReadCharacterMap(FontBytes Cmap)
{
    // The first Windows Unicode (3/1) subtable wins; a Windows symbol (3/0)
    // one is taken when met, but a later 3/1 record still replaces it.
    const std::size_t records = U16(Cmap, 2);
    std::size_t offset = 0;
    bool found = false;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t at = 4 + 8 * i;
        if (at + 8 > Cmap.size())
            break;
        const std::uint16_t platform = U16(Cmap, at), encoding = U16(Cmap, at + 2);
        if (platform == 3 && encoding == 1) {
            offset = U32(Cmap, at + 4);
            found = true;
            break;
        }
        if (platform == 3 && encoding == 0) {
            offset = U32(Cmap, at + 4);
            found = true;
        }
    }
    // Without a Windows format-4 map no character reaches a glyph: such a face
    // is not usable here (the catalogue does not offer it as TrueType).
    if (!found || U16(Cmap, offset) != 4)
        FailRead();
    const std::size_t length = U16(Cmap, offset + 2);
    SegCount_ = U16(Cmap, offset + 6) / 2;
    const std::size_t arrays = offset + 14;
    EndCode_.resize(SegCount_);
    StartCode_.resize(SegCount_);
    IdDelta_.resize(SegCount_);
    IdRangeOffset_.resize(SegCount_);
    for (std::size_t i = 0; i < SegCount_; ++i) {
        EndCode_[i] = U16(Cmap, arrays + 2 * i);
        StartCode_[i] = U16(Cmap, arrays + 2 * SegCount_ + 2 + 2 * i);
        IdDelta_[i] = static_cast<std::int16_t>(U16(Cmap, arrays + 4 * SegCount_ + 2 + 2 * i));
        IdRangeOffset_[i] = U16(Cmap, arrays + 6 * SegCount_ + 2 + 2 * i);
    }
    const long entries = static_cast<long>(length / 2) - static_cast<long>(4 * SegCount_ + 8);
    GlyphIdArray_.resize(entries > 0 ? static_cast<std::size_t>(entries) : 0);
    for (std::size_t i = 0; i < GlyphIdArray_.size(); ++i)
        GlyphIdArray_[i] = U16(Cmap, arrays + 8 * SegCount_ + 2 + 2 * i);
}

void TAnsiFontSubset::LoadTables(const FontTableSource& Source)
{
    ReadCharacterMap(Required(Source, "cmap"));
    if (auto t = Source.Table(FontTag("cvt "))) {
        HasCvt_ = true;
        Cvt_ = *t;
    }
    if (auto t = Source.Table(FontTag("fpgm"))) {
        HasFpgm_ = true;
        Fpgm_ = *t;
    }
    const FontBytes head = Required(Source, "head");
    const FontBytes hhea = Required(Source, "hhea");
    const FontBytes maxp = Required(Source, "maxp");
    // Fields read below must really be there.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6)
        FailRead();
    Head_ = Head(head, 54);
    Hhea_ = Head(hhea, 36);
    Maxp_ = Head(maxp, 32);
    Hmtx_ = Required(Source, "hmtx");
    Loca_ = Required(Source, "loca");
    Required(Source, "name");
    Required(Source, "post");
    if (auto t = Source.Table(FontTag("prep"))) {
        HasPrep_ = true;
        Prep_ = *t;
    }
    Glyf_ = Required(Source, "glyf");

    const bool longOffsets = U16(Head_, 50) != 0;
    const std::size_t numGlyphs = U16(Maxp_, 4);
    const std::size_t locaEntries = Loca_.size() / (longOffsets ? 4 : 2);
    auto location = [&](std::size_t g) -> std::size_t {
        return longOffsets ? U32(Loca_, 4 * g) : std::size_t(U16(Loca_, 2 * g)) * 2;
    };
    Glyphs_.assign(numGlyphs, Glyph{});
    for (std::size_t g = 0; g < numGlyphs; ++g) {
        // A location table too short, or a glyph outside "glyf", leaves the
        // glyph empty.
        if (g + 1 >= locaEntries)
            break;
        const std::size_t start = location(g), end = location(g + 1);
        if (end <= start || end > Glyf_.size() || end > 0xFFFFFFFFu)
            continue;
        Glyphs_[g].Offset = static_cast<std::uint32_t>(start);
        Glyphs_[g].Length = static_cast<std::uint32_t>(end - start);
    }
}

bool TAnsiFontSubset::InSomeSegment(std::uint16_t Code) const
{
    for (std::size_t i = 0; i < SegCount_; ++i)
        if (StartCode_[i] <= Code && Code <= EndCode_[i])
            return true;
    return false;
}

std::uint16_t TAnsiFontSubset::GlyphInSegment(std::size_t i, std::uint16_t Code) const
{
    if (IdRangeOffset_[i] == 0)
        return static_cast<std::uint16_t>(Code + IdDelta_[i]);
    const long index = static_cast<long>(i) + IdRangeOffset_[i] / 2 + (Code - StartCode_[i]) -
                       static_cast<long>(SegCount_);
    if (index < 0 || static_cast<std::size_t>(index) >= GlyphIdArray_.size())
        return 0;
    const std::uint16_t glyph = GlyphIdArray_[static_cast<std::size_t>(index)];
    // An array entry of 0 is the missing glyph; the delta does not apply to it.
    return glyph == 0 ? 0 : static_cast<std::uint16_t>(glyph + IdDelta_[i]);
}

std::uint16_t TAnsiFontSubset::FindGlyph(std::uint16_t Code) const
{
    for (std::size_t i = 0; i < SegCount_; ++i)
        if (StartCode_[i] <= Code && Code <= EndCode_[i])
            return GlyphInSegment(i, Code);
    return 0;
}

// For every glyph, the first code that reaches it visiting the segments in
// order and the codes of each ascending (0x10000 when none). One pass over the
// codes: a code already covered by an earlier segment is skipped, since its
// glyph is decided by that earlier segment.
std::vector<std::uint32_t> TAnsiFontSubset::FirstCodeOfGlyphs() const
{
    constexpr std::uint32_t kNone = 0x10000;
    std::vector<std::uint32_t> first(Glyphs_.size(), kNone);
    auto visit = [&](std::size_t i, std::uint32_t c) {
        const std::uint16_t g = GlyphInSegment(i, static_cast<std::uint16_t>(c));
        if (g < first.size() && first[g] == kNone)
            first[g] = c;
    };
    // Segments in ascending order without overlap, as fonts lay them out: no
    // code can have been visited before.
    bool ordered = true;
    for (std::size_t i = 0; i < SegCount_ && ordered; ++i)
        ordered = StartCode_[i] <= EndCode_[i] && (i == 0 || EndCode_[i - 1] < StartCode_[i]);
    if (ordered) {
        for (std::size_t i = 0; i < SegCount_; ++i)
            for (std::uint32_t c = StartCode_[i]; c <= EndCode_[i]; ++c)
                visit(i, c);
        return first;
    }
    // Otherwise skip covered codes: next[c] is the lowest code >= c not yet
    // visited (with path halving), so the whole pass stays linear.
    std::vector<std::uint32_t> next(0x10001);
    std::iota(next.begin(), next.end(), 0u);
    auto find = [&](std::uint32_t c) {
        while (next[c] != c) {
            next[c] = next[next[c]];
            c = next[c];
        }
        return c;
    };
    for (std::size_t i = 0; i < SegCount_; ++i) {
        if (StartCode_[i] > EndCode_[i])
            continue;
        for (std::uint32_t c = find(StartCode_[i]); c <= EndCode_[i]; c = find(c)) {
            visit(i, c);
            next[c] = c + 1;
        }
    }
    return first;
}

void TAnsiFontSubset::MarkComponents()
{
    // Each glyph enters the work list once, when first marked: cycles and
    // deep nesting cost nothing extra.
    std::vector<std::size_t> work;
    for (std::size_t g = 0; g < Glyphs_.size(); ++g)
        if (Glyphs_[g].Used)
            work.push_back(g);
    while (!work.empty()) {
        const std::size_t g = work.back();
        work.pop_back();
        const Glyph& glyph = Glyphs_[g];
        for (const ComponentRef& ref : Components(Glyf_.data() + glyph.Offset, glyph.Length)) {
            if (ref.Glyph < Glyphs_.size() && !Glyphs_[ref.Glyph].Used) {
                Glyphs_[ref.Glyph].Used = true;
                work.push_back(ref.Glyph);
            }
        }
    }
}

void TAnsiFontSubset::WriteSubset(std::vector<std::uint8_t>& Stream)
{
    MarkComponents();
    // New numbers: 0 to 2 are empty, written glyphs follow from 3 in source order.
    std::vector<std::uint16_t> newNumber(Glyphs_.size(), 0);
    std::vector<std::size_t> written;
    for (std::size_t g = 0; g < Glyphs_.size(); ++g) {
        if (Glyphs_[g].Used && Glyphs_[g].Length > 0) {
            newNumber[g] = static_cast<std::uint16_t>(3 + written.size());
            written.push_back(g);
        }
    }
    // The glyph count field is 16-bit; a source with 65535 glyphs cannot carry 3 more.
    if (written.size() + 3 > 0xFFFF)
        throw std::runtime_error("The font subset has too many glyphs");

    struct Record {
        std::uint16_t AnsiCode, UnicodeCode, SourceGlyph, NewGlyph;
    };
    const std::vector<std::uint32_t> firstCode = FirstCodeOfGlyphs();
    std::vector<Record> records;
    records.reserve(written.size());
    for (std::size_t g : written) {
        Record r{0, 0, static_cast<std::uint16_t>(g), newNumber[g]};
        const std::uint32_t c = firstCode[g];
        if (c < 0x10000) {
            const std::uint8_t ansi = UnicodeToWinAnsi(static_cast<std::uint16_t>(c));
            if (ansi != 0) {
                r.AnsiCode = ansi;
                r.UnicodeCode = WinAnsiToUnicode(ansi);
            }
        }
        records.push_back(r);
    }

    // "cmap": a byte map and a format-4 Unicode map.
    std::vector<std::uint8_t> cmap;
    PutU16(cmap, 0);
    PutU16(cmap, 2);
    PutU16(cmap, 1);
    PutU16(cmap, 0);
    PutU32(cmap, 20);
    PutU16(cmap, 3);
    PutU16(cmap, 1);
    PutU32(cmap, 282);
    PutU16(cmap, 0);
    PutU16(cmap, 262);
    PutU16(cmap, 0);
    std::uint8_t byteMap[256] = {};
    byteMap[32] = 2;
    std::vector<Record> byAnsi = records;
    std::stable_sort(byAnsi.begin(), byAnsi.end(),
                     [](const Record& a, const Record& b) { return a.AnsiCode < b.AnsiCode; });
    for (const Record& r : byAnsi)
        if (r.AnsiCode != 0)
            byteMap[r.AnsiCode] = r.NewGlyph < 256 ? static_cast<std::uint8_t>(r.NewGlyph) : 0;
    cmap.insert(cmap.end(), byteMap, byteMap + 256);

    std::vector<Record> mapped;
    for (const Record& r : records)
        if (r.AnsiCode != 0)
            mapped.push_back(r);
    std::stable_sort(mapped.begin(), mapped.end(),
                     [](const Record& a, const Record& b) { return a.UnicodeCode < b.UnicodeCode; });
    std::vector<std::uint16_t> starts{32}, ends, deltas{static_cast<std::uint16_t>(2 - 32)};
    std::uint16_t last = 32;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        const Record& r = mapped[i];
        const bool continues =
            i > 0 && r.UnicodeCode == last + 1 && r.SourceGlyph == mapped[i - 1].SourceGlyph + 1;
        if (!continues) {
            ends.push_back(last);
            starts.push_back(r.UnicodeCode);
            deltas.push_back(static_cast<std::uint16_t>(r.NewGlyph - r.UnicodeCode));
        }
        last = r.UnicodeCode;
    }
    ends.push_back(last);
    starts.push_back(0xFFFF);
    ends.push_back(0xFFFF);
    deltas.push_back(1);
    const unsigned segments = static_cast<unsigned>(starts.size());
    const unsigned searchRange = 2u << FloorLog2(segments);
    PutU16(cmap, 4);
    PutU16(cmap, 16 + 8 * segments + 2 * (static_cast<unsigned>(mapped.size()) + 1));
    PutU16(cmap, 0);
    PutU16(cmap, 2 * segments);
    PutU16(cmap, searchRange);
    PutU16(cmap, FloorLog2(segments));
    PutU16(cmap, 2 * segments - searchRange);
    for (std::uint16_t v : ends)
        PutU16(cmap, v);
    PutU16(cmap, 0);
    for (std::uint16_t v : starts)
        PutU16(cmap, v);
    for (std::uint16_t v : deltas)
        PutU16(cmap, v);
    for (unsigned i = 0; i < segments; ++i)
        PutU16(cmap, 0);
    for (std::size_t i = 0; i <= mapped.size(); ++i)
        PutU16(cmap, static_cast<std::uint32_t>(2 + i));

    // "hmtx": three empty glyphs (the third with glyph 1's metrics), then the written ones.
    const std::size_t longMetrics = U16(Hhea_, 34);
    auto putMetrics = [&](std::vector<std::uint8_t>& out, std::size_t g) {
        if (longMetrics == 0) {
            PutU32(out, 0);
            return;
        }
        if (g < longMetrics) {
            PutU16(out, U16(Hmtx_, 4 * g));
            PutU16(out, U16(Hmtx_, 4 * g + 2));
        } else {
            PutU16(out, U16(Hmtx_, 4 * (longMetrics - 1)));
            PutU16(out, U16(Hmtx_, 4 * longMetrics + 2 * (g - longMetrics)));
        }
    };
    std::vector<std::uint8_t> hmtx;
    PutU32(hmtx, 0);
    PutU32(hmtx, 0);
    putMetrics(hmtx, 1);
    for (std::size_t g : written)
        putMetrics(hmtx, g);

    // "glyf" and the short "loca". Each glyph is padded to an even length so
    // that halved offsets stay exact.
    std::vector<std::uint8_t> glyf, loca;
    for (int i = 0; i < 4; ++i)
        PutU16(loca, 0);
    for (std::size_t g : written) {
        const Glyph& glyph = Glyphs_[g];
        const std::size_t at = glyf.size();
        glyf.insert(glyf.end(), Glyf_.begin() + static_cast<std::ptrdiff_t>(glyph.Offset),
                    Glyf_.begin() + static_cast<std::ptrdiff_t>(glyph.Offset + glyph.Length));
        for (const ComponentRef& ref : Components(Glyf_.data() + glyph.Offset, glyph.Length)) {
            const std::uint16_t target = ref.Glyph < newNumber.size() ? newNumber[ref.Glyph] : 0;
            SetU16(glyf, at + ref.IndexAt, target);
        }
        if (glyf.size() % 2 != 0)
            glyf.push_back(0);
        if (glyf.size() / 2 > 0xFFFF)
            throw std::runtime_error("The font subset is too large for short glyph offsets");
        PutU16(loca, static_cast<std::uint32_t>(glyf.size() / 2));
    }

    const std::uint32_t numGlyphs = static_cast<std::uint32_t>(written.size() + 3);
    std::vector<std::uint8_t> head = Head_, hhea = Hhea_, maxp = Maxp_;
    SetU16(head, 50, 0);
    SetU16(hhea, 34, numGlyphs);
    SetU16(maxp, 4, numGlyphs);

    struct Table {
        const char* Tag;
        FontBytes Bytes;
    };
    const std::vector<std::uint8_t> name = FixedNameTable(), post = FixedPostTable();
    std::vector<Table> tables{{"cmap", cmap}};
    if (HasCvt_)
        tables.push_back({"cvt ", Cvt_});
    if (HasFpgm_)
        tables.push_back({"fpgm", Fpgm_});
    for (Table t : std::initializer_list<Table>{{"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
                                                {"loca", loca}, {"maxp", maxp}, {"name", name}, {"post", post}})
        tables.push_back(t);
    if (HasPrep_)
        tables.push_back({"prep", Prep_});

    const unsigned n = static_cast<unsigned>(tables.size());
    const unsigned range = 16u << FloorLog2(n);
    std::size_t total = 12 + 16 * n;
    for (const Table& t : tables)
        total += t.Bytes.size();
    Stream.reserve(Stream.size() + total);
    PutU32(Stream, 0x00010000);
    PutU16(Stream, n);
    PutU16(Stream, range);
    PutU16(Stream, FloorLog2(n));
    PutU16(Stream, 16 * n - range);
    std::size_t offset = 12 + 16 * n;
    for (const Table& t : tables) {
        PutU32(Stream, FontTag(t.Tag));
        PutU32(Stream, TableChecksum(t.Bytes.data(), t.Bytes.size()));
        PutU32(Stream, static_cast<std::uint32_t>(offset));
        PutU32(Stream, static_cast<std::uint32_t>(t.Bytes.size()));
        offset += t.Bytes.size();
    }
    for (const Table& t : tables)
        Stream.insert(Stream.end(), t.Bytes.begin(), t.Bytes.end());
}

void TAnsiFontSubset::BuildSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t,
                                  std::uint16_t Count, const std::uint16_t* Codes,
                                  std::vector<std::uint8_t>& Stream)
{
    if (Count == 0)
        return;
    std::string upper = FontName;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper == "MARLETT") {
        auto whole = Source.WholeFont();
        if (!whole)
            FailRead();
        Stream.insert(Stream.end(), whole->begin(), whole->end());
        return;
    }
    LoadTables(Source);
    std::vector<std::uint16_t> kept;
    for (std::size_t i = 0; i < Count; ++i)
        if (InSomeSegment(Codes[i]))
            kept.push_back(Codes[i]);
    // A one-character font always carries the double quote too.
    if (Count == 1) {
        const std::uint16_t first = kept.empty() ? 0 : kept[0];
        kept = first > 33 ? std::vector<std::uint16_t>{34, first} : std::vector<std::uint16_t>{first, 34};
    } else if (Count == 2 && kept.size() == 2 && kept[1] == 160) {
        kept = {kept[0], 34, 160};
    }
    for (std::uint16_t code : kept) {
        if (code <= 32)
            continue;
        const std::uint16_t g = FindGlyph(code);
        if (g < Glyphs_.size())
            Glyphs_[g].Used = true;
    }
    WriteSubset(Stream);
}

void CreateFontSubset(const FontTableSource& Source, const std::string& FontName, std::uint8_t Style,
                      std::vector<std::uint8_t>& Stream, std::uint16_t Count, const std::uint16_t* Codes)
{
    TAnsiFontSubset subset;
    subset.BuildSubset(Source, FontName, Style, Count, Codes, Stream);
}

void CreateFontSubset(const std::string& FontName, std::uint8_t Style, std::vector<std::uint8_t>& Stream,
                      std::uint16_t Count, const std::uint16_t* Codes, const FontCatalogue& Catalogue)
{
    if (Count == 0)
        return;
    const auto face = Catalogue.SelectFace(FontName.substr(0, 31), (Style & 1) != 0, (Style & 2) != 0);
    if (!face)
        FailRead();
    std::unique_ptr<FontTableSource> source;
    try {
        source = Catalogue.OpenTables(*face);
    } catch (const std::exception&) {
        FailRead();
    }
    CreateFontSubset(*source, FontName, Style, Stream, Count, Codes);
}

} // namespace vellora
