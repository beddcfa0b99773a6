// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/DocumentLoader.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <rtl/ref.hxx>

#include "platform/office/OfficeBridge.h"
#include "platform/office/libreoffice/ProgressIndicator.h"
#include "platform/office/libreoffice/RefusingInteractionHandler.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Import filters by the names the office's type detection gives them.
constexpr std::string_view TextFilters[] = {
    "MS WinWord 5",       // Word 2
    "MS WinWord 6.0",     // Word 6
    "MS Word 95",         // Word 6 and 95
    "MS Word 95 Vorlage", // their templates
    "MS Word 97",         // Word 97 to 2003
    "MS Word 97 Vorlage",
    "MS Word 2003 XML",
    "MS Word 2007 XML", // .docx
    "MS Word 2007 XML Template",
    "MS Word 2007 XML VBA", // .docm
    "Office Open XML Text",
    "Office Open XML Text Template",
    "Rich Text Format",
    "writer8", // .odt
    "writer8_template",
    "OpenDocument Text Flat XML",
};

constexpr std::string_view PresentationFilters[] = {
    "PowerPoint 3",     // PowerPoint 4 to 95
    "MS PowerPoint 97", // PowerPoint 97 to 2003
    "MS PowerPoint 97 AutoPlay",
    "MS PowerPoint 97 Vorlage",
    "Impress MS PowerPoint 2007 XML", // .pptx
    "Impress MS PowerPoint 2007 XML AutoPlay",
    "Impress MS PowerPoint 2007 XML Template",
    "Impress MS PowerPoint 2007 XML VBA",
    "Impress Office Open XML",
    "Impress Office Open XML AutoPlay",
    "Impress Office Open XML Template",
    "impress8", // .odp
    "impress8_template",
    "OpenDocument Presentation Flat XML",
};

struct FamilyTraits {
    const char* Kind;      // "a Word document"
    const char* OtherKind; // what a document of the other family is called
    const char* Service;   // the office's document service
    DocumentFamily Other;
};

const FamilyTraits& Traits(DocumentFamily Family) {
    static const FamilyTraits Text{"a Word document", "a presentation", "com.sun.star.text.TextDocument",
                                   DocumentFamily::Presentation};
    static const FamilyTraits Presentation{"a PowerPoint presentation", "a text document",
                                           "com.sun.star.presentation.PresentationDocument", DocumentFamily::Text};
    return Family == DocumentFamily::Text ? Text : Presentation;
}

css::beans::PropertyValue Property(const char* Name, const css::uno::Any& Value) {
    css::beans::PropertyValue P;
    P.Name = rtl::OUString::createFromAscii(Name);
    P.Value = Value;
    return P;
}

css::uno::Sequence<css::beans::PropertyValue> Properties(const std::vector<css::beans::PropertyValue>& Values) {
    // The SDK's initializer-list constructor is internal to the office.
    css::uno::Sequence<css::beans::PropertyValue> Out(static_cast<sal_Int32>(Values.size()));
    std::copy(Values.begin(), Values.end(), Out.getArray());
    return Out;
}

rtl::OUString Find(const css::uno::Sequence<css::beans::PropertyValue>& Values, const char* Name) {
    rtl::OUString Text;
    for (const auto& Value : Values)
        if (Value.Name.equalsAscii(Name)) Value.Value >>= Text;
    return Text;
}

// A compound file (the binary Office formats) or a ZIP package (OOXML, OpenDocument):
// a container the office should have recognised if it were intact and of a kind it reads.
bool LooksLikeAContainer(const std::string& Head) {
    static const std::string Compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return Head.starts_with(Compound) || Head.starts_with("PK\x03\x04");
}

// The import filter the office's type detection picks for Url, or "" when it
// recognises nothing.
rtl::OUString DetectFilter(UnoConnection& Connection, const rtl::OUString& Url) {
    const auto& Context = Connection.Context();
    Reference<css::document::XTypeDetection> Detection(
        Context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection", Context),
        UNO_QUERY_THROW);
    auto Descriptor = Properties({Property("URL", css::uno::Any(Url))});
    const rtl::OUString Type = Detection->queryTypeByDescriptor(Descriptor, true);
    if (Type.isEmpty()) return {};
    if (rtl::OUString Filter = Find(Descriptor, "FilterName"); !Filter.isEmpty()) return Filter;
    css::uno::Sequence<css::beans::PropertyValue> TypeProperties;
    Reference<css::container::XNameAccess>(Detection, UNO_QUERY_THROW)->getByName(Type) >>= TypeProperties;
    return Find(TypeProperties, "PreferredFilter");
}

// The office's -nogui packages ship no windows for comments, and the view would
// build one for each comment and abort; the pages print without them anyway.
// A document that records changes would only mark each removed comment as
// deleted, which still shows it, so recording is turned off first (the document
// is never saved).
void DropComments(const Reference<css::lang::XComponent>& Document) {
    Reference<css::text::XTextFieldsSupplier> Supplier(Document, UNO_QUERY);
    if (!Supplier.is()) return;
    if (Reference<css::beans::XPropertySet> Settings(Document, UNO_QUERY); Settings.is()) {
        const auto Info = Settings->getPropertySetInfo();
        if (Info.is() && Info->hasPropertyByName("RecordChanges"))
            Settings->setPropertyValue("RecordChanges", css::uno::Any(false));
    }
    std::vector<Reference<css::lang::XComponent>> Comments;
    const auto Fields = Supplier->getTextFields()->createEnumeration();
    while (Fields->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> Field(Fields->nextElement(), UNO_QUERY);
        if (Field.is() && Field->supportsService("com.sun.star.text.textfield.Annotation"))
            Comments.emplace_back(Field, UNO_QUERY);
    }
    for (const auto& Comment : Comments)
        if (Comment.is()) Comment->dispose();
}

void AttachHiddenView(UnoConnection& Connection, const Reference<css::lang::XComponent>& Document,
                      const std::string& Path) {
    Reference<css::frame::XModel> Model(Document, UNO_QUERY_THROW);
    Reference<css::frame::XComponentLoader> Loader(Connection.Desktop(), UNO_QUERY_THROW);
    const auto Viewed = Loader->loadComponentFromURL(
        "private:object", "_blank", 0,
        Properties({Property("Model", css::uno::Any(Model)), Property("Hidden", css::uno::Any(true))}));
    if (!Viewed.is() || !Model->getCurrentController().is())
        throw OfficeError("The office could not lay out " + Path + " for its pages");
}

} // namespace

bool AcceptsFilter(DocumentFamily Family, std::string_view FilterName) {
    const auto Accepted = [&](const auto& List) {
        return std::find(std::begin(List), std::end(List), FilterName) != std::end(List);
    };
    return Family == DocumentFamily::Text ? Accepted(TextFilters) : Accepted(PresentationFilters);
}

Reference<css::lang::XComponent> OpenDocument(UnoConnection& Connection, const std::string& Path,
                                              DocumentFamily Family) {
    const FamilyTraits& Is = Traits(Family);
    std::ifstream In(Path, std::ios::binary);
    if (!In) throw OfficeError("Cannot open " + Path + ": no such file or it cannot be read");
    std::string Head(8, '\0');
    In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
    Head.resize(static_cast<std::size_t>(In.gcount()));
    // The office would make a new, empty document of an empty file.
    if (Head.empty()) throw OfficeError(Path + " is empty, not " + std::string(Is.Kind));

    const rtl::OUString Url = UnoConnection::FileUrl(Connection.Process().CopyIn(Path));
    const std::string What = "opening " + Path;
    const std::string Filter =
        UnoConnection::ToUtf8(Connection.Guarded(What, [&] { return DetectFilter(Connection, Url); }));
    if (!AcceptsFilter(Family, Filter)) {
        if (AcceptsFilter(Is.Other, Filter)) throw OfficeError(Path + " is " + Is.OtherKind + ", not " + Is.Kind);
        // Unrecognised bytes come out as plain text; a container that nothing
        // recognised is most likely a damaged document.
        if ((Filter.empty() || Filter.starts_with("Text")) && LooksLikeAContainer(Head))
            throw OfficeError(Path + " is damaged or not " + std::string(Is.Kind));
        throw OfficeError(Path + " is not " + std::string(Is.Kind));
    }

    rtl::Reference<RefusingInteractionHandler> Handler = new RefusingInteractionHandler;
    rtl::Reference<ProgressIndicator> Progress = new ProgressIndicator(Connection.Process());
    Reference<css::lang::XComponent> Document;
    bool Refused = false;
    Connection.Guarded(What, [&] {
        const auto& Context = Connection.Context();
        Reference<css::frame::XLoadable> Model(Context->getServiceManager()->createInstanceWithContext(
                                                   rtl::OUString::createFromAscii(Is.Service), Context),
                                               UNO_QUERY_THROW);
        const auto Descriptor = Properties({
            Property("URL", css::uno::Any(Url)),
            Property("FilterName", css::uno::Any(UnoConnection::ToOUString(Filter))),
            Property("Hidden", css::uno::Any(true)),
            // No lock file beside the source, and nothing written back to it.
            Property("ReadOnly", css::uno::Any(true)),
            Property("MacroExecutionMode", css::uno::Any(sal_Int16(0))), // never run macros
            Property("UpdateDocMode", css::uno::Any(sal_Int16(0))),      // never update links
            Property("InteractionHandler", css::uno::Any(Reference<css::task::XInteractionHandler>(Handler.get()))),
            // A long document that keeps loading is given the time it needs.
            Property("StatusIndicator", css::uno::Any(Reference<css::task::XStatusIndicator>(Progress.get()))),
        });
        try {
            Model->load(Descriptor);
        } catch (const css::lang::DisposedException&) {
            throw; // the office went away: reported as its failure
        } catch (const css::uno::Exception&) {
            Refused = true;
        }
        Document.set(Model, UNO_QUERY_THROW);
    });
    if (Refused) {
        Connection.CloseQuietly(Document);
        if (Handler->AskedForPassword())
            throw OfficeError(Path + " is password-protected; it cannot be converted without its password");
        if (std::string Memory = Connection.OutOfMemory(What); !Memory.empty()) throw OfficeError(Memory);
        if (!Connection.Responds()) throw OfficeError("The office ended unexpectedly while " + What);
        throw OfficeError(Path + " is damaged: the office cannot read it as " + std::string(Is.Kind));
    }
    try {
        Connection.Guarded(What, [&] {
            Reference<css::lang::XServiceInfo> Info(Document, UNO_QUERY_THROW);
            if (!Info->supportsService(rtl::OUString::createFromAscii(Is.Service)))
                throw OfficeError(Path + " is not " + std::string(Is.Kind));
            if (Family == DocumentFamily::Text) {
                DropComments(Document);
                AttachHiddenView(Connection, Document, Path);
            }
        });
    } catch (...) {
        Connection.CloseQuietly(Document);
        throw;
    }
    return Document;
}

} // namespace vellora
