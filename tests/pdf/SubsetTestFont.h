// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers for the subsetter tests: fonts held as a map of tables, a reader of
// the subset's table directory, and a builder of tiny synthetic fonts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/fonts/FontCatalogue.h"

namespace vellora::testing {

using Bytes = std::vector<std::uint8_t>;

// A font as a map of tag to table bytes.
class TableMapSource final : public FontTableSource {
public:
    std::map<std::string, Bytes> Tables;
    Bytes Whole;

    std::optional<FontBytes> Table(std::uint32_t Tag) const override {
        std::string name;
        for (int s = 24; s >= 0; s -= 8) name.push_back(static_cast<char>(Tag >> s));
        auto it = Tables.find(name);
        if (it == Tables.end()) return std::nullopt;
        return FontBytes(it->second);
    }
    std::optional<FontBytes> WholeFont() const override {
        if (Whole.empty()) return std::nullopt;
        return FontBytes(Whole);
    }
};

inline const char* const AllTags[] = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                      "hmtx", "loca", "maxp", "name", "post", "prep"};

// Every table the subsetter reads, copied from an installed face.
inline TableMapSource InstalledTables(const std::string& Family) {
    const auto& cat = SystemFontCatalogue();
    const auto face = cat.SelectFace(Family, false, false);
    TableMapSource source;
    if (!face) return source;
    const auto tables = cat.OpenTables(*face);
    for (const char* tag : AllTags)
        if (auto t = tables->Table(FontTag(tag))) source.Tables[tag] = Bytes(t->begin(), t->end());
    const FontBytes whole = *tables->WholeFont();
    source.Whole.assign(whole.begin(), whole.end());
    return source;
}

inline std::uint16_t Get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}

inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t(Get16(b, at)) << 16) | Get16(b, at + 2);
}

inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// A tiny font: glyph g is Glyphs[g]; Map sends code points to glyphs through
// one single-code segment each. Long "loca", one metric per glyph.
struct SyntheticFont {
    std::vector<Bytes> Glyphs;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Map; // code, glyph (ascending codes)

    TableMapSource Build() const {
        TableMapSource s;
        Bytes glyf, loca;
        for (const Bytes& g : Glyphs) {
            Put32(loca, static_cast<std::uint32_t>(glyf.size()));
            glyf.insert(glyf.end(), g.begin(), g.end());
        }
        Put32(loca, static_cast<std::uint32_t>(glyf.size()));
        s.Tables["glyf"] = glyf;
        s.Tables["loca"] = loca;

        Bytes head(54, 0);
        head[18] = 0x08; // 2048 units per em
        head[51] = 1;    // long offsets
        s.Tables["head"] = head;
        Bytes hhea(36, 0);
        hhea[34] = static_cast<std::uint8_t>(Glyphs.size() >> 8);
        hhea[35] = static_cast<std::uint8_t>(Glyphs.size());
        s.Tables["hhea"] = hhea;
        Bytes hmtx;
        for (std::size_t g = 0; g < Glyphs.size(); ++g) {
            Put16(hmtx, 1000 + static_cast<std::uint32_t>(g));
            Put16(hmtx, static_cast<std::uint32_t>(g));
        }
        s.Tables["hmtx"] = hmtx;
        Bytes maxp(32, 0);
        maxp[1] = 1;
        maxp[4] = static_cast<std::uint8_t>(Glyphs.size() >> 8);
        maxp[5] = static_cast<std::uint8_t>(Glyphs.size());
        s.Tables["maxp"] = maxp;
        s.Tables["name"] = Bytes(6, 0);
        s.Tables["post"] = Bytes(32, 0);

        const std::uint32_t segments = static_cast<std::uint32_t>(Map.size() + 1);
        Bytes sub;
        Put16(sub, 4);
        Put16(sub, 16 + 8 * segments);
        Put16(sub, 0);
        Put16(sub, 2 * segments);
        Put16(sub, 0);
        Put16(sub, 0);
        Put16(sub, 0);
        for (auto [code, glyph] : Map) Put16(sub, code);
        Put16(sub, 0xFFFF);
        Put16(sub, 0);
        for (auto [code, glyph] : Map) Put16(sub, code);
        Put16(sub, 0xFFFF);
        for (auto [code, glyph] : Map) Put16(sub, static_cast<std::uint16_t>(glyph - code));
        Put16(sub, 1);
        for (std::uint32_t i = 0; i < segments; ++i) Put16(sub, 0);
        Bytes cmap;
        Put16(cmap, 0);
        Put16(cmap, 1);
        Put16(cmap, 3);
        Put16(cmap, 1);
        Put32(cmap, 12);
        cmap.insert(cmap.end(), sub.begin(), sub.end());
        s.Tables["cmap"] = cmap;
        return s;
    }
};

// A simple glyph with one contour of one point: 17 bytes, an odd length.
inline Bytes OnePointGlyph() {
    return {0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 0x37, 10, 10};
}

// A composite glyph whose components are the given glyphs (byte arguments, no transform).
inline Bytes CompositeGlyph(const std::vector<std::uint16_t>& Components) {
    Bytes g = {0xFF, 0xFF, 0, 0, 0, 0, 0, 10, 0, 10};
    for (std::size_t i = 0; i < Components.size(); ++i) {
        Put16(g, i + 1 < Components.size() ? 0x0020 : 0);
        Put16(g, Components[i]);
        g.push_back(0);
        g.push_back(0);
    }
    return g;
}

// The tables of a subset file, after checking its directory: tables in the
// fixed order, each starting where the previous ends, checksums right.
struct ParsedSubset {
    std::vector<std::string> Order;
    std::map<std::string, Bytes> Tables;
};

} // namespace vellora::testing
