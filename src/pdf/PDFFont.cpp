/*
 * Keeps the document's fonts; the base font itself writes nothing when saved.
 */
#include "pdf/PDFFont.h"

namespace vellora {

void TPDFFont::Save(TPDFDocument&) {}

TPDFFont* TPDFFonts::Add(std::unique_ptr<TPDFFont> Font)
{
    FItems.push_back(std::move(Font));
    return FItems.back().get();
}

} // namespace vellora
