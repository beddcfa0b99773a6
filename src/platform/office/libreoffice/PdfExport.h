// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <com/sun/star/lang/XComponent.hpp>

#include "platform/office/libreoffice/PdfPageRenderer.h"

namespace vellora {

class UnoConnection;

// One PDF export of a whole open document, which the bridge reads pages from.
// Stores Document at Target (in the office's private folder) through the export
// filter Filter with the boolean FilterData Settings, and opens the result for
// rendering. With PhotoQuality, photographs are JPEG at that quality (1..100), else
// at the filter's default. What names the pages in messages ("the slides of
// deck.ppt"). With TimeLimit, the export has that long however the office moves
// on, and running out of it throws OfficeTimeoutError; without, the call time limit
// starts again whenever the office writes or reports progress. Throws OfficeError
// when the office fails or writes something unreadable.
std::unique_ptr<PdfPageRenderer> ExportPdf(UnoConnection& Connection,
                                           const css::uno::Reference<css::lang::XComponent>& Document,
                                           const std::string& Target, const char* Filter,
                                           std::initializer_list<std::pair<const char*, bool>> Settings,
                                           const std::string& What, std::optional<int> PhotoQuality = std::nullopt,
                                           std::optional<std::chrono::milliseconds> TimeLimit = std::nullopt);

} // namespace vellora
