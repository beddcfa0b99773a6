#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class TPDFDocument;

// A font resource of the document. Pages select fonts through the page's text
// operations and list them under "/Font"; the document writes each font once at the
// end (Save).
class TPDFFont {
public:
    virtual ~TPDFFont() = default;

    // Writes the font's objects; called once per font at the end of the document.
    virtual void Save(TPDFDocument& Document);

    int ObjNum = -1;          // assigned by the first page written after selection
    std::string Name;         // face name (TrueType fonts)
    std::uint8_t Style = 0;   // bit 0 bold, bit 1 italic
    bool IsStandard = false;
    std::string ResName;      // "F0".."F13" or "TT1", "TT2", ...
    std::uint8_t StdIndex = 0;
    bool Referenced = false;  // selected on some page; only these are written
};

// The document's font registry; owns its fonts, in creation order.
class TPDFFonts {
public:
    explicit TPDFFonts(TPDFDocument& Document) : FDocument(Document) {}
    TPDFFont* Add(std::unique_ptr<TPDFFont> Font);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TPDFFont* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    TPDFDocument& Document() const { return FDocument; }

private:
    TPDFDocument& FDocument;
    std::vector<std::unique_ptr<TPDFFont>> FItems;
};

} // namespace vellora
