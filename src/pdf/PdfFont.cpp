// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfFont.h"
#include "platform/system/Text.h"

#include <algorithm>
#include <sstream>

#include "pdf/DeflateStream.h"
#include "pdf/PdfArchive.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfErrors.h"
#include "pdf/PdfSyntax.h"
#include "pdf/StandardWidths.h"
#include "pdf/TrueTypeSubset.h"
#include "pdf/WinAnsi.h"

namespace vellora {

namespace {

// Chooses a font for each requested name and style, gives it its metrics and writes its PDF
// objects. GetFont maps a name to a standard index or, through FindFontFace, to an installed
// TrueType face, and keeps one shared font object per answer, so pages hold plain pointers to
// fonts the registry owns. Text drawn with a TrueType font must pass through MarkUsedChars before
// Save, because the subset, the code range and the width list all come from the codes marked
// there. Save writes only referenced fonts and may still raise an archive error.
struct StandardFont {
    const char* Name;
    int Ascent;
};

// The order is fixed by StandardIndex: each family of four runs regular, bold, italic, bold
// italic, so the style bits can be added to the family's first index. Moving a row would also
// break the match with StandardWidths, which takes the same index.
constexpr StandardFont StandardFonts[14] = {
    {"Helvetica", 728},   {"Helvetica-Bold", 728}, {"Helvetica-Oblique", 728}, {"Helvetica-BoldOblique", 728},
    {"Times-Roman", 613}, {"Times-Bold", 633},     {"Times-Italic", 613},      {"Times-BoldItalic", 633},
    {"Courier", 693},     {"Courier-Bold", 677},   {"Courier-Oblique", 694},   {"Courier-BoldOblique", 677},
    {"Symbol", 1000},     {"ZapfDingbats", 1000},
};

// A font's resource name ("F3", "TT1"). Appending to the prefix rather than
// writing "F" + std::to_string(N) keeps gcc 12 at -O3 from a false -Wrestrict.
std::string ResourceName(std::string_view Prefix, long Number) {
    std::string Result(Prefix);
    Result += std::to_string(Number);
    return Result;
}

// Standard index for an upper-cased name and a style 0..3, or -1.
int StandardIndex(const std::string& U, std::uint8_t S) {
    // Style bit 0 is bold and bit 1 italic, so TIMES in style 3 gives 4 + 3 = 7, Times-BoldItalic.
    // The two symbol fonts below have a single face and ignore the style.
    if (U == "HELVETICA") return S;
    if (U == "TIMES") return 4 + S;
    if (U == "COURIER") return 8 + S;
    if (U == "SYMBOL") return 12;
    if (U == "ZAPFDINGBATS") return 13;
    return -1;
}

// What one round of the family enumeration leaves behind.
struct TFontInfo {
    // Family name of the last TrueType face visited, which is the matching face when one was
    // found.
    std::string Name;
    // Style looked for in this round: bit 0 bold, bit 1 italic.
    std::uint8_t Wanted = 0;
    bool NotFound = true;
    // Style of the first TrueType face, the last resort when no fallback style exists in the
    // family.
    bool FirstItalic = false;
    bool FirstBold = false;
    // Keeps growing over repeated rounds, so only zero or not zero has a meaning. Because it is
    // not reset, the first face's style is recorded once.
    int TrueTypeCount = 0;
};

// One enumeration: walks the TrueType faces of the family, stopping at the
// first whose style is the wanted one.
void Enumerate(const std::vector<InstalledFace>& Faces, TFontInfo& Info) {
    for (const InstalledFace& Face : Faces) {
        if (!Face.IsTrueType) continue;
        Info.Name = Face.FamilyName;
        if (Info.TrueTypeCount == 0) {
            Info.FirstItalic = Face.Italic;
            Info.FirstBold = Face.Bold();
        }
        ++Info.TrueTypeCount;
        // Both bits must agree: a bold italic face does not answer a request for plain bold.
        if (Face.Italic == ((Info.Wanted & 2) != 0) && Face.Bold() == ((Info.Wanted & 1) != 0)) {
            Info.NotFound = false;
            return;
        }
    }
}

} // namespace

const char* StandardFontName(int StdIndex) {
    // StdIndex must be within 0..13, the range StandardIndex gives for a name it knows.
    return StandardFonts[StdIndex].Name;
}

int StandardFontAscent(int StdIndex) {
    return StandardFonts[StdIndex].Ascent;
}

bool FindFontFace(const FontCatalogue& Catalogue, std::string& Name, std::uint8_t& Style) {
    // The face field of a logical font holds 31 characters.
    const std::vector<InstalledFace> Faces = Catalogue.EnumerateFamily(Name.substr(0, 31));
    TFontInfo Info;
    Info.Wanted = Style;
    Enumerate(Faces, Info);
    // Retries with simpler styles. Bold italic (3) is tried as bold (1), then regular (0); italic
    // (2) goes straight to regular. With no TrueType face at all there is nothing to retry.
    if (Info.TrueTypeCount > 0 && Info.NotFound) {
        if (Style & 2) {
            Info.Wanted = static_cast<std::uint8_t>(Style & ~2);
            Enumerate(Faces, Info);
        }
        if (Info.NotFound && (Style & 1)) {
            Info.Wanted = static_cast<std::uint8_t>(Info.Wanted & ~1);
            Enumerate(Faces, Info);
        }
        if (Info.NotFound) {
            Info.Wanted = 0;
            Enumerate(Faces, Info);
        }
        if (Info.NotFound) {
            // This round cannot miss, since it asks for the style of a face already seen. A family
            // holding any TrueType face is therefore always found, even one with only an italic
            // face asked for as regular.
            Info.Wanted = static_cast<std::uint8_t>((Info.FirstItalic ? 2 : 0) | (Info.FirstBold ? 1 : 0));
            Enumerate(Faces, Info);
        }
    }
    // When the family has no TrueType face, Name and Style are left as the caller passed them.
    if (Info.TrueTypeCount > 0) Name = Info.Name;
    if (!Info.NotFound) Style = Info.Wanted;
    return !Info.NotFound;
}

// --- TPDFFonts ------------------------------------------------------------------

TPDFFont* TPDFFonts::Add(std::unique_ptr<TPDFFont> Font) {
    Items_.push_back(std::move(Font));
    // The pointer survives later additions: a growing vector moves the owning pointers, not the
    // fonts. It ends with Clear.
    return Items_.back().get();
}

TPDFFont* TPDFFonts::GetFont(const std::string& Name, std::uint8_t Style) {
    const std::string U = UpperAscii(Name);
    // Underline and strike-out (bits 2 and 3) play no part in choosing a font.
    const std::uint8_t S = static_cast<std::uint8_t>(Style & 3);

    const int Index = StandardIndex(U, S);
    // An archive file embeds every font, so a standard one is drawn with the
    // installed face of the same widths; an unknown face falls back to it too.
    if (Index >= 0 && Document_.Archiving()) {
        const std::string StandIn = EmbeddedStandIn(Index);
        if (StandIn.empty())
            throw EPdfArchiveError("The font " + std::string(StandardFontName(Index)) +
                                   " cannot be embedded, which a PDF/A file requires");
        // FindFontFace overwrites its arguments, so it works on copies and StandIn stays available
        // for the error text.
        std::string N = StandIn;
        std::uint8_t S2 = S;
        if (!FindFontFace(*Catalogue_, N, S2))
            throw EPdfArchiveError("The font " + StandIn + ", which a PDF/A file embeds for " +
                                   StandardFontName(Index) + ", is not installed");
        // Its text stands on the baseline the standard font gave it.
        TPDFFont* Font = GetFont(N, S2);
        Font->Ascent = StandardFontAscent(Index);
        return Font;
    }
    if (Index >= 0) {
        // One object per standard index. Symbol and ZapfDingbats are thus shared by all styles and
        // keep the Style of the first request.
        for (const auto& Font : Items_)
            if (Font->IsStandard && Font->StdIndex == Index) return Font.get();
        auto Font = std::make_unique<TPDFFont>();
        Font->IsStandard = true;
        Font->StdIndex = static_cast<std::uint8_t>(Index);
        Font->Style = S;
        Font->ResName = ResourceName("F", Index);
        Font->Catalogue = Catalogue_;
        return Add(std::move(Font));
    }

    auto ExistingTrueType = [&](std::uint8_t WantedStyle) -> TPDFFont* {
        for (const auto& Font : Items_)
            if (!Font->IsStandard && !Font->IsComposite && UpperAscii(Font->Name) == U && Font->Style == WantedStyle)
                return Font.get();
        return nullptr;
    };
    if (TPDFFont* Found = ExistingTrueType(S)) return Found;

    // Copies again, because U and S are still compared with the values found.
    std::string N = Name;
    std::uint8_t S2 = S;
    // The recursion goes one level deep, as Helvetica has a standard index and never reaches this
    // line.
    if (!FindFontFace(*Catalogue_, N, S2)) return GetFont("Helvetica", S);
    // The face found may have a simpler style that is already registered. If bold is asked for and
    // only regular exists, the first lookup misses and this one returns the regular font instead
    // of a duplicate.
    if (S2 != S)
        if (TPDFFont* Found = ExistingTrueType(S2)) return Found;

    auto Font = std::make_unique<TPDFFont>();
    Font->Name = N;
    Font->Style = S2;
    Font->IsSymbol = U == "WINGDINGS";
    const auto& NonEmbedded = Document_.NonEmbeddedFont();
    // The list is matched against the requested name, without regard to ASCII case.
    Font->Embed = std::none_of(NonEmbedded.begin(), NonEmbedded.end(),
                               [&](const std::string& Listed) { return UpperAscii(Listed) == U; });
    Font->Catalogue = Catalogue_;
    // Needs Name, Style and Catalogue, so it comes after they are set.
    Font->LoadMetrics();
    TPDFFont* Added = Add(std::move(Font));
    // Counted after the font was added, so the first TrueType font becomes TT1. Standard and
    // composite fonts have their own prefixes and do not use up numbers.
    const auto TrueTypeCount =
        std::count_if(Items_.begin(), Items_.end(), [](const auto& F) { return !F->IsStandard && !F->IsComposite; });
    Added->ResName = ResourceName("TT", TrueTypeCount);
    return Added;
}

// --- TPDFFont ---------------------------------------------------------------------

void TPDFFont::LoadMetrics() {
    try {
        const auto Face = Catalogue->SelectFace(Name, (Style & 1) != 0, (Style & 2) != 0);
        if (!Face) return;
        // Indexed by WinAnsi code, so the widths read for it can be looked up directly by the byte
        // drawn.
        std::array<std::uint32_t, 256> CodePoints{};
        for (int C = 0; C < 256; ++C)
            CodePoints[static_cast<std::size_t>(C)] = WinAnsiToUnicode(static_cast<std::uint8_t>(C));
        const FaceMetrics M = Catalogue->ReadMetrics(*Face, CodePoints);
        Ascent = M.Ascent;
        Descent = M.Descent;
        FixedPitch = M.FixedPitch;
        OutlineMetrics = M.Outline;
        // A fixed-pitch face takes the width of code 0 for every code.
        for (std::size_t C = 0; C < 256; ++C) Widths[C] = M.FixedPitch ? M.Widths[0] : M.Widths[C];
    } catch (const std::exception&) {
        // Unreadable metrics leave zeros, as a failing metrics call did.
    }
}

void TPDFFont::MarkUsedChars(std::string_view Text) {
    // Standard fonts need no record, since Save gives them a constant code range and no subset.
    if (IsStandard) return;
    // Read as unsigned char because codes from 128 up would be negative in a signed char and could
    // not index the bitset.
    for (unsigned char C : Text) {
        UsedChars.set(C);
        // The range starts reversed, 255 down to 0, so the first byte sets both ends: "AZ" gives
        // 65 and 90. With nothing marked it stays reversed and the loops in Save do not run.
        MinChar = std::min<std::uint8_t>(MinChar, C);
        MaxChar = std::max<std::uint8_t>(MaxChar, C);
    }
}

int TPDFFont::GetAscent() const {
    return IsStandard ? StandardFontAscent(StdIndex) : Ascent;
}

int TPDFFont::CharWidth(std::uint8_t C) const {
    return IsStandard ? StandardWidths[StdIndex][C] : Widths[C];
}

void TPDFFont::Save(TPDFDocument& Document) {
    if (!Referenced) return;
    if (IsStandard) {
        // Keeps the number a page has already assigned to this font, or takes a new one if there
        // is none.
        Document.StartObj(ObjNum);
        Document.WriteText("/Type /Font");
        Document.WriteText("/Subtype /Type1");
        Document.WriteText(std::string("/BaseFont /") + StandardFontName(StdIndex));
        // Symbol and ZapfDingbats (12 and 13) keep their built-in encoding, as their glyphs are
        // not Latin letters.
        if (StdIndex < 12) Document.WriteText("/Encoding /WinAnsiEncoding");
        Document.WriteText("/FirstChar 32");
        Document.WriteText("/LastChar 255");
        Document.CloseDict();
        Document.CloseObj();
        return;
    }

    // Any byte a name may not hold as it is, not only the space: a family named with a
    // parenthesis or a slash would otherwise make readers reject the whole file.
    std::string BaseName = EscapeName(Name);
    // #20 is a space in PDF name syntax, so these parts are already escaped and are joined after
    // EscapeName. Style 3 adds "#20Bold#20Italic".
    if (Style & 1) BaseName += "#20Bold";
    if (Style & 2) BaseName += "#20Italic";

    if (Document.Archiving()) {
        // Checked before any object of this font is started.
        if (!Embed)
            throw EPdfArchiveError("The font " + Name + " is kept from embedding, which a PDF/A file does not allow");
        if (const auto Face = Catalogue->SelectFace(Name, (Style & 1) != 0, (Style & 2) != 0))
            if (const auto Tables = Catalogue->OpenTables(*Face)) CheckEmbeddable(*Tables, Name);
    }

    // The font file: a subset of the codes drawn, deflated at the highest level.
    int FontFileNum = 0;
    if (Embed) {
        std::vector<std::uint16_t> Codes;
        // C is an int because MaxChar can be 255, and an 8-bit counter would never exceed it.
        for (int C = MinChar; C <= MaxChar; ++C)
            if (UsedChars.test(static_cast<std::size_t>(C)))
                Codes.push_back(WinAnsiToUnicode(static_cast<std::uint8_t>(C)));
        // Code order is not Unicode order: code 128 is U+20AC, while code 160 is U+00A0.
        std::sort(Codes.begin(), Codes.end());
        if (!Codes.empty()) {
            std::vector<std::uint8_t> Subset;
            CreateFontSubset(Name, Style, Subset, static_cast<std::uint16_t>(Codes.size()), Codes.data(), *Catalogue);
            std::ostringstream Packed;
            {
                TCompressionStream Deflate(clMax, Packed);
                Deflate.Write(Subset.data(), Subset.size());
                // Must precede reading Packed, or the end of the deflated data would be missing.
                Deflate.Finish();
            }
            const std::string Data = Packed.str();
            Document.StartObj(FontFileNum);
            // Length is the deflated size in the file, Length1 the size of the font program once
            // inflated.
            Document.WriteText("/Filter /FlateDecode /Length " + std::to_string(Data.size()) + " /Length1 " +
                               std::to_string(Subset.size()));
            Document.CloseDict();
            Document.StartStream();
            Document.WriteBytes(Data.data(), Data.size());
            // Ends the line after the binary data; this line end is not counted in Length.
            Document.WriteText("");
            Document.CloseStream();
            Document.CloseObj();
        }
    }

    std::string WidthsText;
    for (int C = MinChar; C <= MaxChar; ++C) {
        // Each code in the range needs an entry, since readers find a width by its distance from
        // FirstChar. With only A and C used, the list holds A's width, 0 and C's width.
        WidthsText += UsedChars.test(static_cast<std::size_t>(C))
                          ? std::to_string(Widths[static_cast<std::size_t>(C)]) + " "
                          : std::string("0 ");
        if (C % 16 == 0) WidthsText += "\r\n";
    }

    int DescriptorNum = 0;
    // Written before the font dictionary, which refers to it by the number assigned here.
    Document.StartObj(DescriptorNum);
    Document.WriteText("/Type /FontDescriptor");
    Document.WriteText("/Ascent " + std::to_string(OutlineMetrics.Ascent));
    Document.WriteText("/CapHeight 666");
    Document.WriteText("/Descent " + std::to_string(OutlineMetrics.Descent));
    Document.WriteText("/Flags 32");
    Document.WriteText("/FontBBox [" + std::to_string(OutlineMetrics.FontBoxLeft) + " " +
                       std::to_string(OutlineMetrics.FontBoxBottom) + " " +
                       std::to_string(OutlineMetrics.FontBoxRight) + " " + std::to_string(OutlineMetrics.FontBoxTop) +
                       "]");
    Document.WriteText("/FontName /" + BaseName);
    // The metric is in tenths of a degree and PDF wants degrees: -120 becomes -12.
    Document.WriteText("/ItalicAngle " + FormatReal(OutlineMetrics.ItalicAngle / 10.0L));
    Document.WriteText("/StemV 87");
    // FontFileNum is still 0 when the font is not embedded or no code was marked, and the entry is
    // then left out.
    if (FontFileNum > 0) Document.WriteText("/FontFile2 " + std::to_string(FontFileNum) + " 0 R");
    Document.CloseDict();
    Document.CloseObj();

    // Pages may already refer to this number, so it is reused rather than replaced.
    Document.StartObj(ObjNum);
    Document.WriteText("/Type /Font");
    Document.WriteText("/Subtype /TrueType");
    Document.WriteText("/BaseFont /" + BaseName);
    Document.WriteText("/FirstChar " + std::to_string(MinChar));
    Document.WriteText("/LastChar " + std::to_string(MaxChar));
    Document.WriteText(IsSymbol ? "/Encoding /MacRomanEncoding" : "/Encoding /WinAnsiEncoding");
    Document.WriteText("/FontDescriptor " + std::to_string(DescriptorNum) + " 0 R");
    Document.WriteText("/Widths [" + WidthsText + "]");
    Document.CloseDict();
    Document.CloseObj();
}

} // namespace vellora
