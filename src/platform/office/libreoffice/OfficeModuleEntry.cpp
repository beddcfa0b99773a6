// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/OfficeModule.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"

// What the programs look up by name once they have loaded this module.
extern "C" {
__attribute__((visibility("default"))) extern const vellora::OfficeBridgeFactory VelloraOfficeBridgeFactory;
const vellora::OfficeBridgeFactory VelloraOfficeBridgeFactory = &vellora::MakeLibreOfficeBridge;
}
