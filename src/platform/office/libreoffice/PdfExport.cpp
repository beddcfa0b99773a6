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
    const auto Limit = TimeLimit.value_or(Connection.Process().Options().CallTimeout);
    // A long document whose export keeps moving is given the time it needs, unless
    // the export has a fixed limit. The office writing the export shows it moving;
    // its reports to a status indicator of ours cost it about a millisecond a page,
    // so they are asked for only where its writing cannot be watched.
    const bool WatchWriting = !TimeLimit && Connection.Process().WritingCanBeWatched();
    rtl::Reference<ProgressIndicator> Progress;
    if (!TimeLimit && !WatchWriting) Progress = new ProgressIndicator(Connection.Process());
    const auto Shown = WatchWriting ? OfficeProcess::Moving::ReportingOrWriting : OfficeProcess::Moving::Reporting;
    Connection.GuardedFor("exporting " + What, Limit, Shown, [&] {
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
        css::uno::Sequence<css::beans::PropertyValue> Descriptor(Progress.is() ? 3 : 2);
        auto* P = Descriptor.getArray();
        P[0].Name = "FilterName";
        P[0].Value <<= rtl::OUString::createFromAscii(Filter);
        P[1].Name = "FilterData";
        P[1].Value <<= Data;
        if (Progress.is()) {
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
