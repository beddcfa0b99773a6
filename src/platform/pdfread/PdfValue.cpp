// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pdfread/PdfObjectSource.h"

#include <algorithm>

namespace vellora {

const PdfValue* PdfValue::Find(std::string_view Key) const {
    if (Type != Kind::Dictionary) return nullptr;
    const auto It = std::lower_bound(Entries.begin(), Entries.end(), Key,
                                     [](const auto& Entry, std::string_view K) { return Entry.Key < K; });
    return It != Entries.end() && It->Key == Key ? &It->Value : nullptr;
}

} // namespace vellora
