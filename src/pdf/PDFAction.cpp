/*
 * Numbers actions on request and keeps them in the document's list, tying each to that document as
 * it is added.
 */
#include "pdf/PDFAction.h"

#include <algorithm>

#include "pdf/PDFDocument.h"

namespace vellora {

void TPDFAction::Prepare()
{
    // A number already given is kept, so references written earlier stay valid.
    if (ObjNum <= 0 && Document)
        ObjNum = Document->GetNextObjectNumber();
}

int TPDFActions::Add(std::unique_ptr<TPDFAction> Action)
{
    Action->Document = &FDocument;
    FItems.push_back(std::move(Action));
    return Count() - 1;
}

int TPDFActions::IndexOf(const TPDFAction* Action) const
{
    const auto It = std::find_if(FItems.begin(), FItems.end(), [&](const auto& Item) { return Item.get() == Action; });
    return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

} // namespace vellora
