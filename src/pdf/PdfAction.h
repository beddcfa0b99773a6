// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfSyntax.h"

namespace vellora {

class TPDFDocument;
class TPDFPage;

// A PDF address is 7-bit ASCII: every byte above 127 (the UTF-8 of a non-ASCII
// character) becomes "%" and two upper-case hexadecimal digits; ASCII is kept.
std::string AsciiURI(std::string_view URL);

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

// Opens a web address, written as AsciiURI of it.
class TPDFURLAction : public TPDFAction {
public:
    // An empty address raises "URL cannot be empty".
    void SetURL(const std::string& Value);
    const std::string& URL() const { return URL_; }
    void Save() override;

private:
    std::string URL_;
};

// A place in this document: page PageIndex (0-based, in page order) with Top (page
// units from the page's top edge) at the top of the window, or the whole page fitted
// when there is no Top. The page need not exist yet; it must by the time the
// destination is written, else "Out of range".
struct TPDFDestination {
    int PageIndex = 0;
    std::optional<long double> Top;
};

// The destination array: "[P 0 R /XYZ null T null]" (left and zoom as they are), or
// "[P 0 R /Fit]" without Top.
std::string DestinationArray(TPDFDocument& Document, const TPDFDestination& Place);

// Goes to a place in this document.
class TPDFGoToAction : public TPDFAction {
public:
    explicit TPDFGoToAction(TPDFDestination Place) : Place_(Place) {}
    const TPDFDestination& Place() const { return Place_; }
    void Save() override;

private:
    TPDFDestination Place_;
};

// The document's actions, in the order they are written; owns them.
class TPDFActions {
public:
    explicit TPDFActions(TPDFDocument& Document) : Document_(Document) {}
    int Add(std::unique_ptr<TPDFAction> Action);
    void Clear() { Items_.clear(); }
    int Count() const { return static_cast<int>(Items_.size()); }
    TPDFAction* Items(int Index) const { return Items_.at(static_cast<std::size_t>(Index)).get(); }
    int IndexOf(const TPDFAction* Action) const;

private:
    TPDFDocument& Document_;
    std::vector<std::unique_ptr<TPDFAction>> Items_;
};

// An annotation on a page, written together with its page. The rectangle is in PDF
// coordinates.
class TPDFCustomAnnotation {
public:
    // No page raises "Annotation must have TPDFPage as owner".
    explicit TPDFCustomAnnotation(TPDFPage* Owner);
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
    // A new link on Page (which owns it): numbered at once, yellow, border
    // "[0 0 1]". No page raises "Annotation must have TPDFPage as owner".
    static TPDFActionAnnotation* Create(TPDFPage* Page);

    // The rectangle in page units, stored in PDF coordinates.
    void SetBox(const TRect& Rect);
    // Registers the action with the document, then links to it.
    void SetAction(std::unique_ptr<TPDFAction> Value);
    int GetFlags() const { return Flags & 0x7F; }
    void Save() override;

    TPDFAction* Action = nullptr; // owned by the document's action list

private:
    using TPDFCustomAnnotation::TPDFCustomAnnotation;
};

} // namespace vellora
