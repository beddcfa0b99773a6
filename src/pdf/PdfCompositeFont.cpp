// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfCompositeFont.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "pdf/DeflateStream.h"
#include "pdf/GlyphSubset.h"
#include "pdf/Md5.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfSyntax.h"
#include "pdf/TrueTypeOutlines.h"
#include "pdf/WinAnsi.h"

namespace vellora {

namespace {

// Writes Bytes deflated as a stream object of its own; Keys go into its
// dictionary after the filter and length.
int WriteDeflated(TPDFDocument& Document, const void* Bytes, std::size_t Length, const std::string& Keys) {
    // The data is packed in memory first, because /Length stands in the dictionary ahead of the
    // bytes and must give their packed size.
    std::ostringstream Packed;
    {
        TCompressionStream Deflate(clMax, Packed);
        Deflate.Write(Bytes, Length);
        // Finish has to come before Packed is read, or the end of the compressed data could be
        // absent from Data.
        Deflate.Finish();
    }
    const std::string Data = Packed.str();
    int Number = 0;
    Document.StartObj(Number);
    // Keys is appended as it stands, so a caller passing any must begin it with a space, as Save
    // does with " /Length1 ".
    Document.WriteText("/Filter /FlateDecode /Length " + std::to_string(Data.size()) + Keys);
    Document.CloseDict();
    Document.StartStream();
    Document.WriteBytes(Data.data(), Data.size());
    // Adds the line break before endstream; /Length does not count it.
    Document.WriteText("");
    Document.CloseStream();
    Document.CloseObj();
    return Number;
}

// Six capital letters naming the subset, then "+": readers show a subset's fonts
// as such. Taken from the face and the glyphs kept, so the same document always
// gives the same name.
std::string SubsetTag(const InstalledFace& Face, const std::map<std::uint16_t, TPDFCompositeFont::UsedGlyph>& Used) {
    std::string Key = Face.FamilyName + '\n' + std::to_string(Face.Weight) + (Face.Italic ? "i" : "") + '\n';
    // The map runs in ascending glyph order, so the order in which the glyphs were drawn does not
    // change the tag. Both bytes of each number go in, which keeps glyph 1 apart from glyph 257.
    for (const auto& [Glyph, Info] : Used) {
        Key += static_cast<char>(Glyph >> 8);
        Key += static_cast<char>(Glyph & 0xFF);
    }
    const TMD5Digest Digest = MD5Buffer(Key.data(), Key.size());
    std::string Tag;
    // The first six digest bytes each give one letter: 200 % 26 is 18, which is S.
    for (int I = 0; I < 6; ++I) Tag += static_cast<char>('A' + Digest[static_cast<std::size_t>(I)] % 26);
    return Tag + "+";
}

// Gives the low 16 bits as four digits, filled from the right: 0x41 becomes "0041". Anything above
// 0xFFFF would lose its upper bits, so callers split or replace such values first.
std::string Hex4(std::uint32_t Value) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out(4, '0');
    for (int I = 3; I >= 0; --I, Value >>= 4) Out[static_cast<std::size_t>(I)] = Digits[Value & 0xF];
    return Out;
}

// Characters as UTF-16BE hexadecimal digits, as a CMap's destination string.
std::string Utf16Hex(std::u32string_view Characters) {
    std::string Out;
    for (char32_t C : Characters) {
        // Characters beyond 16 bits become a surrogate pair: U+1D11E less 0x10000 is 0xD11E,
        // giving D834 and DD1E.
        if (C >= 0x10000 && C <= 0x10FFFF) {
            Out += Hex4(0xD800 + ((C - 0x10000) >> 10));
            Out += Hex4(0xDC00 + ((C - 0x10000) & 0x3FF));
        } else {
            // A value beyond the Unicode range is written as the replacement character U+FFFD.
            Out += Hex4(C <= 0xFFFF ? C : 0xFFFD);
        }
    }
    return Out;
}

// The CMap that sends each glyph's code back to its characters.
std::string ToUnicodeCMap(const std::map<std::uint16_t, TPDFCompositeFont::UsedGlyph>& Used) {
    // Glyphs with no characters are left out before the blocks are formed, since each block states
    // its entry count up front. The pointers refer into Used, which must stay unchanged while the
    // list is in use.
    std::vector<std::pair<std::uint16_t, const std::u32string*>> Mapped;
    for (const auto& [Glyph, Info] : Used)
        if (!Info.Characters.empty()) Mapped.emplace_back(Glyph, &Info.Characters);
    // The code space covers all two-byte codes, the same codes Identity-H reads from page text.
    std::string Out = "/CIDInit /ProcSet findresource begin\r\n"
                      "12 dict begin\r\n"
                      "begincmap\r\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
                      "/CMapName /Adobe-Identity-UCS def\r\n"
                      "/CMapType 2 def\r\n"
                      "1 begincodespacerange\r\n"
                      "<0000> <FFFF>\r\n"
                      "endcodespacerange\r\n";
    // A block holds at most 100 entries.
    for (std::size_t First = 0; First < Mapped.size(); First += 100) {
        // With 250 mapped glyphs the blocks hold 100, 100 and 50 entries. When nothing is mapped
        // the loop does not run and the CMap has no block.
        const std::size_t Count = std::min<std::size_t>(100, Mapped.size() - First);
        Out += std::to_string(Count) + " beginbfchar\r\n";
        for (std::size_t I = First; I < First + Count; ++I)
            Out += "<" + Hex4(Mapped[I].first) + "> <" + Utf16Hex(*Mapped[I].second) + ">\r\n";
        Out += "endbfchar\r\n";
    }
    Out += "endcmap\r\n"
           "CMapName currentdict /CMap defineresource pop\r\n"
           "end\r\n"
           "end\r\n";
    return Out;
}

// The /W array: each run of consecutive glyph numbers as "first [w w ...]".
std::string WidthsArray(const std::map<std::uint16_t, TPDFCompositeFont::UsedGlyph>& Used) {
    std::string Out = "/W [";
    // Starts at -2 because -1 would make glyph 0 look like the continuation of a run, and its
    // width would be written without a group. A negative value also tells that no group is open
    // yet.
    int Previous = -2;
    int InGroup = 0;
    for (const auto& [Glyph, Info] : Used) {
        // Glyphs 3, 4 and 7 with widths 500, 600 and 250 give "3 [500 600]" and "7 [250]". A run
        // is also split after 16 widths; the new group states its own first glyph, so the meaning
        // stays the same.
        if (Glyph != Previous + 1 || InGroup == 16) {
            if (Previous >= 0) Out += "]\r\n";
            Out += std::to_string(Glyph) + " [";
            InGroup = 0;
        } else {
            Out += ' ';
        }
        Out += std::to_string(Info.Width);
        ++InGroup;
        Previous = Glyph;
    }
    // Closes the last group, if there was one; the bracket added on return closes the whole array.
    // Without glyphs the result is "/W []".
    if (Previous >= 0) Out += "]";
    return Out + "]";
}

} // namespace

// The CIDs may come in any order and repeat, since the array grows on demand and bits are joined
// by OR. CID 10 falls in byte 1 with mask 0x80 >> 2, which is 0x20. An empty list gives an empty
// array.
std::vector<std::uint8_t> CIDSetBits(const std::vector<std::uint16_t>& CIDs) {
    std::vector<std::uint8_t> Bits;
    for (std::uint16_t CID : CIDs) {
        if (CID / 8u >= Bits.size()) Bits.resize(CID / 8u + 1, 0);
        Bits[CID / 8u] = static_cast<std::uint8_t>(Bits[CID / 8u] | (0x80u >> (CID % 8u)));
    }
    return Bits;
}

TPDFCompositeFont::TPDFCompositeFont(const FontCatalogue& Catalogue, const InstalledFace& Face) : Face_(Face) {
    IsComposite = true;
    Name = Face.FamilyName;
    // Bit 0 is bold and bit 1 italic, the coding that Save and CompositeFontFor read back.
    Style = static_cast<std::uint8_t>((Face.Bold() ? 1 : 0) | (Face.Italic ? 2 : 0));
    // The parameter hides the member of the same name, hence this->. Just a pointer is stored, so
    // the catalogue must outlive the font's use of it.
    this->Catalogue = &Catalogue;
    // The tables stay with the font for its whole life: the shaper is built on them here, and Save
    // reads them again for the licence check and the subset.
    Tables_ = Catalogue.OpenTables(Face);
    // A face whose outlines cannot be read is refused now, while another can
    // still draw its characters, rather than when the document is finished.
    LoadOutlines(*Tables_);
    Shaper_ = std::make_unique<ShapingFace>(*Tables_);
    try {
        // ReadMetrics is given the 256 WinAnsi characters, but no widths are taken from its
        // result: the /W array uses the advances recorded by MarkUsedGlyph.
        std::array<std::uint32_t, 256> CodePoints{};
        for (int C = 0; C < 256; ++C)
            CodePoints[static_cast<std::size_t>(C)] = WinAnsiToUnicode(static_cast<std::uint8_t>(C));
        const FaceMetrics M = Catalogue.ReadMetrics(Face, CodePoints);
        Ascent = M.Ascent;
        Descent = M.Descent;
        FixedPitch = M.FixedPitch;
        OutlineMetrics = M.Outline;
    } catch (const std::exception&) {
        // Unreadable metrics leave zeros, as for the simple fonts.
    }
}

TPDFCompositeFont::~TPDFCompositeFont() = default;

void TPDFCompositeFont::MarkUsedGlyph(std::uint16_t Glyph, int Width, std::u32string_view Characters) {
    // Creates the entry on first use. A repeated glyph takes the latest width, yet keeps its first
    // non-empty text; one first recorded without characters can still gain them later.
    UsedGlyph& Used = UsedGlyphs_[Glyph];
    Used.Width = Width;
    if (Used.Characters.empty()) Used.Characters = Characters;
}

void TPDFCompositeFont::Save(TPDFDocument& Document) {
    if (!Referenced) return;
    // Checked before this font writes its first object, and after the test for Referenced, so an
    // unreferenced face cannot make an archive document fail.
    if (Document.Archiving()) CheckEmbeddable(*Tables_, Name);
    // The descriptor, the descendant and the Type0 font must all carry this same name. The style
    // suffixes are added after EscapeName because their #20 is already an escaped space, whose #
    // must not be escaped again.
    std::string BaseName = SubsetTag(Face_, UsedGlyphs_) + EscapeName(Name);
    if (Style & 1) BaseName += "#20Bold";
    if (Style & 2) BaseName += "#20Italic";

    std::vector<std::uint16_t> Glyphs;
    for (const auto& [Glyph, Info] : UsedGlyphs_) Glyphs.push_back(Glyph);
    std::vector<std::uint16_t> Kept;
    // Fills Kept with the glyphs that ended up in the subset, which the archive branch below
    // needs.
    const std::vector<std::uint8_t> Program = CreateGlyphSubset(*Tables_, Glyphs, &Kept);
    // /Length1 is the font program's size before deflation; WriteDeflated writes the packed size
    // as /Length.
    const int FontFileNum =
        WriteDeflated(Document, Program.data(), Program.size(), " /Length1 " + std::to_string(Program.size()));
    // An archive file names the glyphs its subset holds: glyph 0, those drawn (an
    // empty one such as the space among them) and those they are built from.
    int CIDSetNum = 0;
    if (Document.Archiving()) {
        // Glyphs may now appear twice in Kept, which CIDSetBits tolerates.
        Kept.push_back(0);
        Kept.insert(Kept.end(), Glyphs.begin(), Glyphs.end());
        const std::vector<std::uint8_t> Bits = CIDSetBits(Kept);
        CIDSetNum = WriteDeflated(Document, Bits.data(), Bits.size(), "");
    }

    int DescriptorNum = 0;
    Document.StartObj(DescriptorNum);
    Document.WriteText("/Type /FontDescriptor");
    Document.WriteText("/FontName /" + BaseName);
    // Symbolic: the glyphs are reached by number, not through a standard encoding.
    Document.WriteText("/Flags 4");
    // The box, angle, ascent and descent stay zero when the constructor could not read the
    // metrics.
    Document.WriteText("/FontBBox [" + std::to_string(OutlineMetrics.FontBoxLeft) + " " +
                       std::to_string(OutlineMetrics.FontBoxBottom) + " " +
                       std::to_string(OutlineMetrics.FontBoxRight) + " " + std::to_string(OutlineMetrics.FontBoxTop) +
                       "]");
    // The angle is held in tenths of a degree, so -120 stands for -12 degrees.
    Document.WriteText("/ItalicAngle " + FormatReal(OutlineMetrics.ItalicAngle / 10.0L));
    Document.WriteText("/Ascent " + std::to_string(OutlineMetrics.Ascent));
    Document.WriteText("/Descent " + std::to_string(OutlineMetrics.Descent));
    Document.WriteText("/CapHeight 666");
    Document.WriteText("/StemV 87");
    Document.WriteText("/FontFile2 " + std::to_string(FontFileNum) + " 0 R");
    if (CIDSetNum > 0) Document.WriteText("/CIDSet " + std::to_string(CIDSetNum) + " 0 R");
    Document.CloseDict();
    Document.CloseObj();

    int DescendantNum = 0;
    Document.StartObj(DescendantNum);
    Document.WriteText("/Type /Font");
    Document.WriteText("/Subtype /CIDFontType2");
    Document.WriteText("/BaseFont /" + BaseName);
    Document.WriteText("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    Document.WriteText("/FontDescriptor " + std::to_string(DescriptorNum) + " 0 R");
    Document.WriteText(WidthsArray(UsedGlyphs_));
    // Code, CID and glyph number are one and the same, so the subset has to keep the face's
    // original numbering; renumbered glyphs would draw the wrong shapes.
    Document.WriteText("/CIDToGIDMap /Identity");
    Document.CloseDict();
    Document.CloseObj();

    const std::string CMap = ToUnicodeCMap(UsedGlyphs_);
    const int ToUnicodeNum = WriteDeflated(Document, CMap.data(), CMap.size(), "");

    // Unlike the local numbers above, ObjNum belongs to the font: StartObj keeps a number already
    // given, so references made earlier still lead here.
    Document.StartObj(ObjNum);
    Document.WriteText("/Type /Font");
    Document.WriteText("/Subtype /Type0");
    Document.WriteText("/BaseFont /" + BaseName);
    Document.WriteText("/Encoding /Identity-H");
    Document.WriteText("/DescendantFonts [" + std::to_string(DescendantNum) + " 0 R]");
    Document.WriteText("/ToUnicode " + std::to_string(ToUnicodeNum) + " 0 R");
    Document.CloseDict();
    Document.CloseObj();
}

// --- The registry's composite fonts -----------------------------------------------

TPDFCompositeFont* TPDFFonts::CompositeFontOf(const InstalledFace& Face) {
    // One font serves a face however often it is asked for, so all its glyphs gather in one
    // subset. The index is compared as well as the path because a collection file holds several
    // faces.
    for (const auto& Font : Items_) {
        if (!Font->IsComposite) continue;
        auto* Composite = static_cast<TPDFCompositeFont*>(Font.get());
        if (Composite->Face().FilePath == Face.FilePath && Composite->Face().FaceIndex == Face.FaceIndex)
            return Composite;
    }
    std::unique_ptr<TPDFCompositeFont> Font;
    try {
        Font = std::make_unique<TPDFCompositeFont>(*Catalogue_, Face);
    } catch (const std::exception&) {
        // A face that cannot be opened draws nothing; another may.
        return nullptr;
    }
    // Composite fonts are counted before the new one is added: with two present the next is named
    // U3.
    const auto CompositeCount =
        std::count_if(Items_.begin(), Items_.end(), [](const auto& F) { return F->IsComposite; });
    Font->ResName = "U" + std::to_string(CompositeCount + 1);
    // The registry takes ownership; the pointer returned is valid as long as the registry keeps
    // the font.
    return static_cast<TPDFCompositeFont*>(Add(std::move(Font)));
}

TPDFCompositeFont* TPDFFonts::CompositeFontFor(const std::string& Name, std::uint8_t Style, char32_t Character) {
    // Bits other than bold and italic are dropped, so styles differing just in those share their
    // cache entries.
    const std::uint8_t S = static_cast<std::uint8_t>(Style & 3);
    const auto Key = std::make_tuple(Name, S, Character);
    const auto Known = FaceOfCharacter_.find(Key);
    // A remembered null is returned too, so a character no face could draw is not searched for
    // again.
    if (Known != FaceOfCharacter_.end()) return Known->second;

    // The requested face first, found as the simple fonts find it (with their
    // style fallbacks); then the face the catalogue ranks first for the character.
    const auto Requested = std::make_pair(Name, S);
    // The face for a name and style is looked up once, whatever the number of characters, and a
    // failure is remembered as null.
    if (!RequestedFace_.contains(Requested)) {
        TPDFCompositeFont* Font = nullptr;
        // The lookup works on copies, so the cache keys and the fallback search below keep the
        // name and style as they were asked for.
        std::string N = Name;
        std::uint8_t S2 = S;
        if (FindFontFace(*Catalogue_, N, S2))
            if (const auto Face = Catalogue_->SelectFace(N, (S2 & 1) != 0, (S2 & 2) != 0))
                Font = CompositeFontOf(*Face);
        RequestedFace_.emplace(Requested, Font);
    }
    TPDFCompositeFont* Found = RequestedFace_[Requested];
    // Glyph 0 is the face's missing-glyph shape, so a face that answers 0 does not count as having
    // the character.
    if (Found && Found->Shaper().NominalGlyph(Character) == 0) Found = nullptr;
    // The face found by the catalogue must open and pass the same glyph test; otherwise the answer
    // stays null.
    if (!Found)
        if (const auto Face = Catalogue_->FindFaceFor(Character, Name, (S & 1) != 0, (S & 2) != 0))
            if (TPDFCompositeFont* Font = CompositeFontOf(*Face); Font && Font->Shaper().NominalGlyph(Character) != 0)
                Found = Font;
    // Both caches hold plain pointers to fonts the registry owns, so entries must not outlive
    // those fonts.
    FaceOfCharacter_.emplace(Key, Found);
    return Found;
}

} // namespace vellora
