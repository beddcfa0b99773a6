// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "platform/office/OfficeBridge.h"

namespace vellora {

// The office implementation (LibreOffice over UNO, poppler) is a module of its own
// (platform/system/OwnModules.h), loaded on the first MakeOfficeBridge, so that the
// programs start without the office runtime when they convert only pictures.
using OfficeBridgeFactory = std::unique_ptr<IOfficeBridge> (*)(OfficeOptions Options);

// The name under which the module exports its `const OfficeBridgeFactory`.
inline constexpr const char* OfficeBridgeFactorySymbol = "VelloraOfficeBridgeFactory";

} // namespace vellora
