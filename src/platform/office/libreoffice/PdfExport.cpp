// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/PdfExport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <rtl/ref.hxx>

#include "platform/office/OfficeBridge.h"
#include "platform/office/libreoffice/ProgressIndicator.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {

std::unique_ptr<PdfPageRenderer> ExportPdf(UnoConnection& Connection,
                                           const css::uno::Reference<css::lang::XComponent>& Document,
                                           const std::string& Target, const char* Filter,
                                           std::initializer_list<std::pair<const char*, bool>> Settings,
                                           const std::string& What, std::optional<int> PhotoQuality,
                                           std::optional<std::chrono::milliseconds> TimeLimit) {
    const auto Url = UnoConnection::FileUrl(Target);
    rtl::Reference<ProgressIndicator> Progress = new ProgressIndicator(Connection.Process());
    const auto Limit = TimeLimit.value_or(Connection.Process().Options().CallTimeout);
    Connection.GuardedFor("exporting " + What, Limit, [&] {
        css::uno::Sequence<css::beans::PropertyValue> Data(static_cast<sal_Int32>(Settings.size()) +
                                                           (PhotoQuality ? 1 : 0));
        auto* D = Data.getArray();
        for (const auto& [Name, Value] : Settings) {
            D->Name = rtl::OUString::createFromAscii(Name);
            D->Value <<= Value;
            ++D;
        }
        if (PhotoQuality) {
            D->Name = "Quality";
            D->Value <<= sal_Int32(*PhotoQuality);
        }
        css::uno::Sequence<css::beans::PropertyValue> Descriptor(TimeLimit ? 2 : 3);
        auto* P = Descriptor.getArray();
        P[0].Name = "FilterName";
        P[0].Value <<= rtl::OUString::createFromAscii(Filter);
        P[1].Name = "FilterData";
        P[1].Value <<= Data;
        // A long document whose export keeps moving is given the time it needs,
        // unless the export has a fixed limit.
        if (!TimeLimit) {
            P[2].Name = "StatusIndicator";
            P[2].Value <<= css::uno::Reference<css::task::XStatusIndicator>(Progress.get());
        }
        css::uno::Reference<css::frame::XStorable> Storable(Document, css::uno::UNO_QUERY_THROW);
        Storable->storeToURL(Url, Descriptor);
    });
    try {
        return std::make_unique<PdfPageRenderer>(Target);
    } catch (const PdfRenderError&) {
        if (std::string Full = Connection.Process().FullDiskWhile("exporting " + What); !Full.empty())
            throw OfficeError(Full);
        throw OfficeError("The office's export of " + What + " cannot be read");
    }
}

} // namespace vellora
