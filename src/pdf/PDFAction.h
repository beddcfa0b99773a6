#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellora {

class TPDFDocument;
class TPDFPage;

// An action object; the document numbers every action before the pages are written
// and writes them after the pages.
class TPDFAction {
public:
    virtual ~TPDFAction() = default;
    virtual void Save() = 0;
    // Gives the action an object number when it has none.
    void Prepare();

    TPDFDocument* Document = nullptr;
    int ObjNum = 0;
};

// The document's actions, in the order they are written; owns them.
class TPDFActions {
public:
    explicit TPDFActions(TPDFDocument& Document) : FDocument(Document) {}
    int Add(std::unique_ptr<TPDFAction> Action);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TPDFAction* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    int IndexOf(const TPDFAction* Action) const;

private:
    TPDFDocument& FDocument;
    std::vector<std::unique_ptr<TPDFAction>> FItems;
};

// An annotation on a page, written together with its page. The rectangle is in PDF
// coordinates.
class TPDFCustomAnnotation {
public:
    explicit TPDFCustomAnnotation(TPDFPage& Page) : Page(Page) {}
    virtual ~TPDFCustomAnnotation() = default;
    virtual void Save() = 0;

    TPDFPage& Page;
    int ObjNum = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::uint8_t Flags = 0;
    std::string Border;
    std::uint32_t Color = 0; // red in the low byte
};

// A link annotation that runs an action when clicked.
class TPDFActionAnnotation : public TPDFCustomAnnotation {
public:
    using TPDFCustomAnnotation::TPDFCustomAnnotation;
    void Save() override {}

    TPDFAction* Action = nullptr; // owned by the document's action list
};

} // namespace vellora
