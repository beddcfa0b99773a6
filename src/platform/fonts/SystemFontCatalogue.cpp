// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts/FontCatalogue.h"
#include "platform/system/Text.h"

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
#include <tuple>

namespace vellora {

namespace {

// One FreeType library and face, released together.
class FreeTypeFace {
public:
    FreeTypeFace(const std::string& Path, int Index) {
        if (FT_Init_FreeType(&Library_) != 0) throw EFontError("Cannot start the font engine");
        if (FT_New_Face(Library_, Path.c_str(), Index, &Face_) != 0) {
            FT_Done_FreeType(Library_);
            throw EFontError("Cannot open font file " + Path);
        }
    }
    ~FreeTypeFace() {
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
bool HasUsableUnicodeMap(FT_Face Face) {
    FT_CharMap Chosen = nullptr;
    for (int I = 0; I < Face->num_charmaps; ++I) {
        FT_CharMap M = Face->charmaps[I];
        if (M->platform_id == 3 && M->encoding_id == 1) {
            Chosen = M;
            break;
        }
        if (M->platform_id == 3 && M->encoding_id == 0) Chosen = M;
    }
    return Chosen != nullptr && FT_Get_CMap_Format(Chosen) == 4;
}

bool IsTrueTypeFace(const std::string& Path, int Index) {
    try {
        FreeTypeFace Face(Path, Index);
        FT_ULong Length = 0;
        if (FT_Load_Sfnt_Table(Face.Get(), FontTag("glyf"), 0, nullptr, &Length) != 0) return false;
        return HasUsableUnicodeMap(Face.Get());
    } catch (const std::exception&) {
        return false;
    }
}

// The names fontconfig lists for a face's family. The family a face is enumerated
// under is its legacy family name, which fontconfig lists last among the names in
// the first name's language (after the typographic family): so "DejaVu Sans Light"
// is a family of its own, not a weight of "DejaVu Sans". Names in other languages
// ("文泉驿微米黑" beside "WenQuanYi Micro Hei") are the same family translated.
struct FamilyNames {
    std::string Legacy;
    std::vector<std::string> Translated;
};

FamilyNames NamesOf(FcPattern* P) {
    FamilyNames Names;
    FcChar8* Name = nullptr;
    std::string FirstLanguage;
    for (int N = 0; FcPatternGetString(P, FC_FAMILY, N, &Name) == FcResultMatch; ++N) {
        FcChar8* Language = nullptr;
        const std::string Lang = FcPatternGetString(P, FC_FAMILYLANG, N, &Language) == FcResultMatch
                                     ? reinterpret_cast<const char*>(Language)
                                     : std::string();
        if (N == 0) FirstLanguage = Lang;
        if (Lang == FirstLanguage)
            Names.Legacy = reinterpret_cast<const char*>(Name);
        else
            Names.Translated.emplace_back(reinterpret_cast<const char*>(Name));
    }
    return Names;
}

// A listed face's file, index and style under the family name given.
std::optional<InstalledFace> FaceOf(FcPattern* P, const std::string& Family) {
    FcChar8* File = nullptr;
    if (FcPatternGetString(P, FC_FILE, 0, &File) != FcResultMatch) return std::nullopt;
    InstalledFace Face;
    Face.FamilyName = Family;
    Face.FilePath = reinterpret_cast<const char*>(File);
    int Index = 0, Slant = FC_SLANT_ROMAN;
    double Weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(P, FC_INDEX, 0, &Index);
    FcPatternGetInteger(P, FC_SLANT, 0, &Slant);
    FcPatternGetDouble(P, FC_WEIGHT, 0, &Weight);
    Face.FaceIndex = Index;
    Face.Italic = Slant != FC_SLANT_ROMAN;
    Face.Weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(Weight)));
    return Face;
}

bool HasTrueTypeFormat(FcPattern* P) {
    FcChar8* Format = nullptr;
    return FcPatternGetString(P, FC_FONTFORMAT, 0, &Format) == FcResultMatch &&
           std::string(reinterpret_cast<const char*>(Format)) == "TrueType";
}

// 'value' font units at 'upm' units per em, in 1/1000 em rounded to nearest.
int Scale(long Value, int Upm) {
    return static_cast<int>(std::lround(static_cast<double>(Value) * 1000.0 / Upm));
}

class SystemCatalogue final : public FontCatalogue {
public:
    std::vector<InstalledFace> EnumerateFamily(const std::string& Family) const override {
        std::vector<InstalledFace> Faces;
        if (Family.empty()) return Faces;
        std::lock_guard Lock(Mutex_);
        if (!FcInit()) return Faces;
        FcPattern* Pattern = FcPatternCreate();
        FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
        FcObjectSet* Objects =
            FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_SLANT, FC_WEIGHT, FC_FONTFORMAT, nullptr);
        FcFontSet* Set = FcFontList(nullptr, Pattern, Objects);
        const std::string Wanted = UpperAscii(Family);
        for (int I = 0; Set != nullptr && I < Set->nfont; ++I) {
            FcPattern* P = Set->fonts[I];
            const FamilyNames Names = NamesOf(P);
            if (UpperAscii(Names.Legacy) != Wanted &&
                std::none_of(Names.Translated.begin(), Names.Translated.end(),
                             [&](const std::string& Name) { return UpperAscii(Name) == Wanted; }))
                continue;
            auto Face = FaceOf(P, Names.Legacy);
            if (!Face) continue;
            Face->IsTrueType = HasTrueTypeFormat(P) && CachedIsTrueType(Face->FilePath, Face->FaceIndex);
            Faces.push_back(std::move(*Face));
        }
        if (Set != nullptr) FcFontSetDestroy(Set);
        FcObjectSetDestroy(Objects);
        FcPatternDestroy(Pattern);
        std::sort(Faces.begin(), Faces.end(), [](const InstalledFace& A, const InstalledFace& B) {
            if (A.Italic != B.Italic) return !A.Italic;
            if (A.Weight != B.Weight) return A.Weight < B.Weight;
            if (A.FilePath != B.FilePath) return A.FilePath < B.FilePath;
            return A.FaceIndex < B.FaceIndex;
        });
        return Faces;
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
                            const std::array<std::uint32_t, 256>& CodePoints) const override {
        FreeTypeFace Ft(Face.FilePath, Face.FaceIndex);
        FT_Face FtFace = Ft.Get();
        const int Upm = FtFace->units_per_EM;
        if (Upm <= 0) throw EFontError("Font has no em size: " + Face.FilePath);
        FaceMetrics M;
        const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FtFace, FT_SFNT_OS2));
        const auto* Post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(FtFace, FT_SFNT_POST));
        if (Os2 != nullptr && Os2->version != 0xFFFF) {
            M.Ascent = Scale(Os2->usWinAscent, Upm);
            M.Descent = Scale(Os2->usWinDescent, Upm);
            M.Outline.Ascent = Scale(Os2->sTypoAscender, Upm);
            M.Outline.Descent = Scale(Os2->sTypoDescender, Upm);
        } else {
            M.Ascent = Scale(FtFace->ascender, Upm);
            M.Descent = Scale(-FtFace->descender, Upm);
            M.Outline.Ascent = M.Ascent;
            M.Outline.Descent = -M.Descent;
        }
        M.FixedPitch = FT_IS_FIXED_WIDTH(FtFace);
        if (Post != nullptr) M.Outline.ItalicAngle = static_cast<int>(std::lround(Post->italicAngle * 10.0 / 65536.0));
        M.Outline.FontBoxLeft = Scale(FtFace->bbox.xMin, Upm);
        M.Outline.FontBoxTop = Scale(FtFace->bbox.yMax, Upm);
        M.Outline.FontBoxRight = Scale(FtFace->bbox.xMax, Upm);
        M.Outline.FontBoxBottom = Scale(FtFace->bbox.yMin, Upm);
        // Unmapped codes measure as the default glyph 0, as on Windows.
        if (HasUsableUnicodeMap(FtFace)) FT_Select_Charmap(FtFace, FT_ENCODING_UNICODE);
        for (int C = 0; C < 256; ++C) {
            const FT_UInt Glyph = FT_Get_Char_Index(FtFace, CodePoints[static_cast<std::size_t>(C)]);
            FT_Fixed Advance = 0;
            if (FT_Get_Advance(FtFace, Glyph, FT_LOAD_NO_SCALE, &Advance) != 0) Advance = 0;
            M.Widths[static_cast<std::size_t>(C)] = Scale(static_cast<long>(Advance), Upm);
        }
        return M;
    }

    std::unique_ptr<FontTableSource> OpenTables(const InstalledFace& Face) const override {
        // Mapped, not copied: the subsetter reads the tables where they lie.
        return MemoryFontTableSource::FromFile(Face.FilePath, Face.FaceIndex);
    }

    std::optional<InstalledFace> FindFaceFor(char32_t Character, const std::string& Family, bool Bold,
                                             bool Italic) const override {
        std::lock_guard Lock(Mutex_);
        for (Candidate& C : CandidatesFor(Family, Bold, Italic)) {
            if (!FcCharSetHasChar(C.Characters.get(), Character)) continue;
            if (CachedIsTrueType(C.Face.FilePath, C.Face.FaceIndex)) return C.Face;
        }
        return std::nullopt;
    }

private:
    struct CharSetRelease {
        void operator()(FcCharSet* Set) const { FcCharSetDestroy(Set); }
    };
    // A face that may stand in for a family, with the characters it holds.
    struct Candidate {
        InstalledFace Face;
        std::unique_ptr<FcCharSet, CharSetRelease> Characters;
    };

    // Every TrueType-format face, ranked for a family and style the way fontconfig
    // ranks faces for it (its look-alikes first). Sorting costs milliseconds, so the
    // ranking is kept for the run; whether a candidate really has TrueType outlines
    // is asked only of those that hold a character asked for.
    std::vector<Candidate>& CandidatesFor(const std::string& Family, bool Bold, bool Italic) const {
        const auto Key = std::make_tuple(Family, Bold, Italic);
        const auto Known = Candidates_.find(Key);
        if (Known != Candidates_.end()) return Known->second;
        std::vector<Candidate>& List = Candidates_[Key];
        if (!FcInit()) return List;
        FcPattern* Pattern = FcPatternCreate();
        if (!Family.empty()) FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
        FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
        FcDefaultSubstitute(Pattern);
        FcResult Result = FcResultMatch;
        // Not trimmed: a face in another format that covers the same characters
        // must not hide a TrueType one.
        FcFontSet* Set = FcFontSort(nullptr, Pattern, FcFalse, nullptr, &Result);
        for (int I = 0; Set != nullptr && I < Set->nfont; ++I) {
            FcPattern* P = Set->fonts[I];
            FcCharSet* Characters = nullptr;
            if (!HasTrueTypeFormat(P) || FcPatternGetCharSet(P, FC_CHARSET, 0, &Characters) != FcResultMatch) continue;
            auto Face = FaceOf(P, NamesOf(P).Legacy);
            if (!Face) continue;
            Face->IsTrueType = true;
            List.push_back({std::move(*Face), std::unique_ptr<FcCharSet, CharSetRelease>(FcCharSetCopy(Characters))});
        }
        if (Set != nullptr) FcFontSetDestroy(Set);
        FcPatternDestroy(Pattern);
        return List;
    }

    // Opening a face to look at its tables costs more than the listing itself;
    // the answer for a file does not change while the program runs.
    bool CachedIsTrueType(const std::string& Path, int Index) const {
        const auto Key = std::make_pair(Path, Index);
        const auto Known = TrueTypeFiles_.find(Key);
        if (Known != TrueTypeFiles_.end()) return Known->second;
        const bool Answer = IsTrueTypeFace(Path, Index);
        TrueTypeFiles_.emplace(Key, Answer);
        return Answer;
    }

    mutable std::mutex Mutex_;
    mutable std::map<std::pair<std::string, int>, bool> TrueTypeFiles_;
    mutable std::map<std::tuple<std::string, bool, bool>, std::vector<Candidate>> Candidates_;
};

} // namespace

std::optional<InstalledFace> FontCatalogue::SelectFace(const std::string& Family, bool Bold, bool Italic) const {
    std::optional<InstalledFace> Best;
    const int WantedWeight = Bold ? 700 : 400;
    auto Score = [&](const InstalledFace& F) {
        return (F.Italic == Italic ? 0 : 10000) + std::abs(F.Weight - WantedWeight);
    };
    for (const InstalledFace& F : EnumerateFamily(Family)) {
        if (!F.IsTrueType) continue;
        if (!Best || Score(F) < Score(*Best)) Best = F;
    }
    return Best;
}

std::optional<InstalledFace> FontCatalogue::FindFaceFor(char32_t, const std::string&, bool, bool) const {
    return std::nullopt;
}

const FontCatalogue& SystemFontCatalogue() {
    static const SystemCatalogue Catalogue;
    return Catalogue;
}

} // namespace vellora
