// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/OfficeBridge.h"
#include "platform/office/OfficeModule.h"
#include "platform/system/OwnModules.h"

namespace vellora {
namespace {

OfficeBridgeFactory LoadFactory() {
    try {
        return *static_cast<const OfficeBridgeFactory*>(
            OwnModuleSymbol("libvellora-office.so", OfficeBridgeFactorySymbol));
    } catch (const ESystemError& Error) {
        throw OfficeError(Error.what());
    }
}

} // namespace

std::unique_ptr<IOfficeBridge> MakeOfficeBridge(OfficeOptions Options) {
    // A failed load is tried again on the next call.
    static const OfficeBridgeFactory Factory = LoadFactory();
    return Factory(std::move(Options));
}

} // namespace vellora
