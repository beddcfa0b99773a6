// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "pdf/PdfAction.h"

namespace vellora {

class TPDFDocument;

// One bookmark: its title (UTF-8), where it goes, and the bookmarks nested under it.
struct TPDFOutlineItem {
    std::string Title;
    TPDFDestination Place;
    std::vector<TPDFOutlineItem> Kids;
};

// The document's bookmarks, written after the actions as the outline tree that the
// catalog's "/Outlines" names; nothing at all when there are none. Every item is
// written open. Nesting is as deep as the caller builds it.
class TPDFOutline {
public:
    std::vector<TPDFOutlineItem>& Items() { return Items_; }
    bool Empty() const { return Items_.empty(); }
    int ObjNum() const { return ObjNum_; }
    void Clear();
    // Numbers every object, then writes the root and the items in order.
    void Save(TPDFDocument& Document);

private:
    std::vector<TPDFOutlineItem> Items_;
    int ObjNum_ = 0;
};

} // namespace vellora
