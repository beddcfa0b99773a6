// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pdf/TextLayout.h"
#include "platform/fonts/FontCatalogue.h"

namespace vellora {

class TPDFDocument;
class TPDFCompositeFont;

// The 14 standard fonts, by standard index 0..13.
const char* StandardFontName(int StdIndex);
// Ascent in 1/1000 em used to place text of a standard font.
int StandardFontAscent(int StdIndex);

// A font resource of the document: one of the 14 standard fonts (never
// embedded), or an installed TrueType face used as a simple font with WinAnsi
// codes (embedded as a subset unless the document lists it as not embedded), or
// one used as a composite font with glyph codes (TPDFCompositeFont).
// Pages select fonts through their text operations and list them under "/Font";
// the document writes each referenced font once at the end (Save).
class TPDFFont {
public:
    virtual ~TPDFFont() = default;

    // Writes the font's objects; nothing when no page referenced it.
    virtual void Save(TPDFDocument& Document);
    // Reads the face's metrics from the catalogue; failures leave zero metrics.
    void LoadMetrics();
    // Adds every byte of Text to UsedChars (TrueType fonts only).
    void MarkUsedChars(std::string_view Text);
    // Standard fonts: the table's ascent; TrueType fonts: Ascent.
    int GetAscent() const;
    // Width of code C in 1/1000 em: the standard table or Widths.
    int CharWidth(std::uint8_t C) const;

    int ObjNum = -1;        // assigned by the first page written after selection
    std::string Name;       // face name (TrueType fonts)
    std::uint8_t Style = 0; // bit 0 bold, bit 1 italic
    bool IsStandard = false;
    bool IsComposite = false; // a TPDFCompositeFont
    std::string ResName;      // "F0".."F13", "TT1", "TT2", ... or "U1", "U2", ...
    std::uint8_t StdIndex = 0;
    std::array<int, 256> Widths{}; // TrueType: advance of each code in 1/1000 em
    int Ascent = 0;                // text-metric ascent and descent in 1/1000 em
    int Descent = 0;
    bool Embed = true;
    OutlineTextMetrics OutlineMetrics;
    std::bitset<256> UsedChars;
    std::uint8_t MinChar = 255;
    std::uint8_t MaxChar = 0;
    bool Referenced = false; // selected on some page; only these are written
    bool IsSymbol = false;   // requested as "WINGDINGS"
    bool FixedPitch = false;
    // Where the face's metrics and tables come from.
    const FontCatalogue* Catalogue = &SystemFontCatalogue();
};

// TrueType family lookup with style fallbacks, the way the font enumeration of
// the original platform answers it. On success Name takes the installed
// family's spelling and Style the style found.
bool FindFontFace(const FontCatalogue& Catalogue, std::string& Name, std::uint8_t& Style);

// The document's font registry; owns its fonts, in creation order.
class TPDFFonts {
public:
    explicit TPDFFonts(TPDFDocument& Document) : Document_(Document) {}
    // Finds or creates the font for a face name and style; never fails: a face
    // not installed as TrueType gives Helvetica in that style. In an archive file a
    // standard font is its metric-compatible Liberation face (with the standard
    // ascent), and Symbol, ZapfDingbats or a missing Liberation face raise
    // EPdfArchiveError.
    TPDFFont* GetFont(const std::string& Name, std::uint8_t Style);
    TPDFFont* Add(std::unique_ptr<TPDFFont> Font);
    void Clear() {
        Items_.clear();
        RequestedFace_.clear();
        FaceOfCharacter_.clear();
        Missing_.clear();
        Lines_.clear();
    }
    int Count() const { return static_cast<int>(Items_.size()); }
    TPDFFont* Items(int Index) const { return Items_.at(static_cast<std::size_t>(Index)).get(); }
    TPDFDocument& Document() const { return Document_; }
    // The installed fonts consulted; tests put a catalogue of their own here.
    void SetCatalogue(const FontCatalogue& Catalogue) { Catalogue_ = &Catalogue; }
    const FontCatalogue& Catalogue() const { return *Catalogue_; }

    // --- Composite fonts (PdfCompositeFont.cpp) ----------------------------------
    // The composite font that draws Character for text asked for in Name and Style:
    // the requested face when it is installed as TrueType and has the character,
    // else the face the catalogue finds for it. Null when no installed face has it.
    // One composite font per face, named "U1", "U2", ... in creation order; the
    // answer for each character is kept for the document.
    TPDFCompositeFont* CompositeFontFor(const std::string& Name, std::uint8_t Style, char32_t Character);
    // Records that no face has Character; true the first time in this document.
    bool NoteMissing(char32_t Character) { return Missing_.insert(Character).second; }

    // --- Laid-out lines (TextLayout.cpp) -----------------------------------------
    // LayOutLine of Text, kept for the document: one text always lays out the same
    // in one document, and documents repeat their words. The line stays valid
    // whatever is laid out or cleared after it.
    std::shared_ptr<const TextLine> Line(const std::string& Name, std::uint8_t Style, std::u32string_view Text);

private:
    TPDFCompositeFont* CompositeFontOf(const InstalledFace& Face);

    TPDFDocument& Document_;
    std::vector<std::unique_ptr<TPDFFont>> Items_;
    const FontCatalogue* Catalogue_ = &SystemFontCatalogue();
    std::map<std::pair<std::string, std::uint8_t>, TPDFCompositeFont*> RequestedFace_;
    std::map<std::tuple<std::string, std::uint8_t, char32_t>, TPDFCompositeFont*> FaceOfCharacter_;
    std::set<char32_t> Missing_;
    std::map<std::tuple<std::string, std::uint8_t, std::u32string>, std::shared_ptr<const TextLine>> Lines_;
};

} // namespace vellora
