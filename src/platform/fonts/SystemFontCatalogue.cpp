#include "platform/fonts/FontCatalogue.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vellora {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// One FreeType library and face, released together.
class FreeTypeFace {
public:
    FreeTypeFace(const std::string& Path, int Index)
    {
        if (FT_Init_FreeType(&Library_) != 0)
            throw std::runtime_error("Cannot start the font engine");
        if (FT_New_Face(Library_, Path.c_str(), Index, &Face_) != 0) {
            FT_Done_FreeType(Library_);
            throw std::runtime_error("Cannot open font file " + Path);
        }
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(Face_);
        FT_Done_FreeType(Library_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face Get() const { return Face_; }

private:
    FT_Library Library_ = nullptr;
    FT_Face Face_ = nullptr;
};

// The character map the subsetter reads: the first Windows Unicode (3/1)
// subtable, else the last Windows symbol (3/0) one; it must be format 4.
bool HasUsableUnicodeMap(FT_Face face)
{
    FT_CharMap chosen = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap m = face->charmaps[i];
        if (m->platform_id == 3 && m->encoding_id == 1) {
            chosen = m;
            break;
        }
        if (m->platform_id == 3 && m->encoding_id == 0)
            chosen = m;
    }
    return chosen != nullptr && FT_Get_CMap_Format(chosen) == 4;
}

bool IsTrueTypeFace(const std::string& Path, int Index)
{
    try {
        FreeTypeFace face(Path, Index);
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face.Get(), FontTag("glyf"), 0, nullptr, &length) != 0)
            return false;
        return HasUsableUnicodeMap(face.Get());
    } catch (const std::exception&) {
        return false;
    }
}

// 'value' font units at 'upm' units per em, in 1/1000 em rounded to nearest.
int Scale(long value, int upm)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * 1000.0 / upm));
}

class SystemCatalogue final : public FontCatalogue {
public:
    std::vector<InstalledFace> EnumerateFamily(const std::string& Family) const override
    {
        std::vector<InstalledFace> faces;
        if (Family.empty())
            return faces;
        std::lock_guard lock(Mutex_);
        if (!FcInit())
            return faces;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SLANT, FC_WEIGHT,
                                                FC_FONTFORMAT, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        const std::string wanted = Upper(Family);
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            // The family a face is enumerated under is its legacy family name,
            // which fontconfig lists last (after the typographic family): so
            // "DejaVu Sans Light" is a family of its own, not a weight of
            // "DejaVu Sans".
            FcChar8* name = nullptr;
            std::string family;
            for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &name) == FcResultMatch; ++n)
                family = reinterpret_cast<const char*>(name);
            if (Upper(family) != wanted)
                continue;
            FcChar8* file = nullptr;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            InstalledFace face;
            face.FamilyName = family;
            face.FilePath = reinterpret_cast<const char*>(file);
            int index = 0, slant = FC_SLANT_ROMAN;
            double weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
            face.FaceIndex = index;
            face.Italic = slant != FC_SLANT_ROMAN;
            face.Weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight)));
            FcChar8* format = nullptr;
            const bool trueTypeFormat = FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                                        std::string(reinterpret_cast<const char*>(format)) == "TrueType";
            face.IsTrueType = trueTypeFormat && CachedIsTrueType(face.FilePath, face.FaceIndex);
            faces.push_back(std::move(face));
        }
        if (set != nullptr)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
            if (a.Italic != b.Italic)
                return !a.Italic;
            if (a.Weight != b.Weight)
                return a.Weight < b.Weight;
            if (a.FilePath != b.FilePath)
                return a.FilePath < b.FilePath;
            return a.FaceIndex < b.FaceIndex;
        });
        return faces;
    }

    // Which font-table fields stand in for the Windows metric calls:
    //   text metrics   tmAscent  = OS/2 usWinAscent, tmDescent = OS/2 usWinDescent
    //                  (hhea ascender / -descender when there is no OS/2 table);
    //                  fixed pitch = post isFixedPitch.
    //   outline        otmAscent = OS/2 sTypoAscender, otmDescent = OS/2 sTypoDescender,
    //   metrics        otmItalicAngle = post italicAngle x 10 (tenths of a degree),
    //                  otmrcFontBox = head xMin, yMax, xMax, yMin.
    //   ABC widths     A + B + C = the glyph's advance width from hmtx.
    // Everything is scaled to 1000 units per em, as a font 1000 pixels high gives.
    FaceMetrics ReadMetrics(const InstalledFace& Face,
                            const std::array<std::uint32_t, 256>& CodePoints) const override
    {
        FreeTypeFace ft(Face.FilePath, Face.FaceIndex);
        FT_Face face = ft.Get();
        const int upm = face->units_per_EM;
        if (upm <= 0)
            throw std::runtime_error("Font has no em size: " + Face.FilePath);
        FaceMetrics m;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        if (os2 != nullptr && os2->version != 0xFFFF) {
            m.Ascent = Scale(os2->usWinAscent, upm);
            m.Descent = Scale(os2->usWinDescent, upm);
            m.Outline.Ascent = Scale(os2->sTypoAscender, upm);
            m.Outline.Descent = Scale(os2->sTypoDescender, upm);
        } else {
            m.Ascent = Scale(face->ascender, upm);
            m.Descent = Scale(-face->descender, upm);
            m.Outline.Ascent = m.Ascent;
            m.Outline.Descent = -m.Descent;
        }
        m.FixedPitch = FT_IS_FIXED_WIDTH(face);
        if (post != nullptr)
            m.Outline.ItalicAngle = static_cast<int>(std::lround(post->italicAngle * 10.0 / 65536.0));
        m.Outline.FontBoxLeft = Scale(face->bbox.xMin, upm);
        m.Outline.FontBoxTop = Scale(face->bbox.yMax, upm);
        m.Outline.FontBoxRight = Scale(face->bbox.xMax, upm);
        m.Outline.FontBoxBottom = Scale(face->bbox.yMin, upm);
        // Unmapped codes measure as the default glyph 0, as on Windows.
        if (HasUsableUnicodeMap(face))
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        for (int c = 0; c < 256; ++c) {
            const FT_UInt glyph = FT_Get_Char_Index(face, CodePoints[static_cast<std::size_t>(c)]);
            FT_Fixed advance = 0;
            if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
                advance = 0;
            m.Widths[static_cast<std::size_t>(c)] = Scale(static_cast<long>(advance), upm);
        }
        return m;
    }

    std::unique_ptr<FontTableSource> OpenTables(const InstalledFace& Face) const override
    {
        // Mapped, not copied: the subsetter reads the tables where they lie.
        return MemoryFontTableSource::FromFile(Face.FilePath, Face.FaceIndex);
    }

private:
    // Opening a face to look at its tables costs more than the listing itself;
    // the answer for a file does not change while the program runs.
    bool CachedIsTrueType(const std::string& Path, int Index) const
    {
        const auto key = std::make_pair(Path, Index);
        const auto known = TrueTypeFiles_.find(key);
        if (known != TrueTypeFiles_.end())
            return known->second;
        const bool answer = IsTrueTypeFace(Path, Index);
        TrueTypeFiles_.emplace(key, answer);
        return answer;
    }

    mutable std::mutex Mutex_;
    mutable std::map<std::pair<std::string, int>, bool> TrueTypeFiles_;
};

} // namespace

std::optional<InstalledFace> FontCatalogue::SelectFace(const std::string& Family, bool Bold, bool Italic) const
{
    std::optional<InstalledFace> best;
    const int wantedWeight = Bold ? 700 : 400;
    auto score = [&](const InstalledFace& f) {
        return (f.Italic == Italic ? 0 : 10000) + std::abs(f.Weight - wantedWeight);
    };
    for (const InstalledFace& f : EnumerateFamily(Family)) {
        if (!f.IsTrueType)
            continue;
        if (!best || score(f) < score(*best))
            best = f;
    }
    return best;
}

const FontCatalogue& SystemFontCatalogue()
{
    static const SystemCatalogue catalogue;
    return catalogue;
}

} // namespace vellora
