// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/PlainSlides.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XMasterPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XModel.hpp>

#include "platform/office/libreoffice/OfficeStrands.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

// Removes fill, shadow, transparency, soft edges and glow from the shapes on the slides and master
// pages of an open document. TakeOffShapeEffects builds one set of plain values, locks the
// document's controllers and hands first the slides, then the masters to MakePagesPlain. That
// spreads the pages through InStrands, and MakeShapesPlain sets the values shape by shape,
// descending into groups. The document itself is changed, and nothing here puts the old look back.
struct PlainValues {
    // Names and Values are matched by index, so a further property needs an entry in both and a
    // larger size for both.
    css::uno::Sequence<rtl::OUString> Names;
    css::uno::Sequence<css::uno::Any> Values;

    PlainValues() : Names(5), Values(5) {
        auto* N = Names.getArray();
        auto* V = Values.getArray();
        N[0] = "FillStyle";
        V[0] <<= css::drawing::FillStyle_NONE;
        N[1] = "Shadow";
        V[1] <<= false;
        N[2] = "FillTransparence";
        // The cast decides the integer type stored in the Any: 16 bits here, 32 for the two radii.
        V[2] <<= sal_Int16(0);
        N[3] = "SoftEdgeRadius";
        V[3] <<= sal_Int32(0);
        N[4] = "GlowEffectRadius";
        V[4] <<= sal_Int32(0);
    }
};

void MakeShapesPlain(const Reference<css::container::XIndexAccess>& Shapes, const PlainValues& Plain) {
    // The reference is empty when the query for XIndexAccess failed; such a page or group is
    // passed over.
    if (!Shapes.is()) return;
    const sal_Int32 Count = Shapes->getCount();
    for (sal_Int32 I = 0; I < Count; ++I) {
        const css::uno::Any Item = Shapes->getByIndex(I);
        // A group holds shapes of its own; its own look is theirs.
        if (Reference<css::drawing::XShapes> Group(Item, UNO_QUERY); Group.is()) {
            MakeShapesPlain(Reference<css::container::XIndexAccess>(Group, UNO_QUERY), Plain);
            continue;
        }
        Reference<css::beans::XMultiPropertySet> Shape(Item, UNO_QUERY);
        if (!Shape.is()) continue;
        try {
            // Shapes without one of these properties (lines, tables, objects)
            // ignore it; one that refuses them all is exported as it is.
            Shape->setPropertyValues(Plain.Names, Plain.Values);
        } catch (const css::lang::DisposedException&) {
            // Must be caught before the general Exception, its base. Otherwise a document that is
            // gone would look like one more shape refusing the values, and the walk would carry
            // on.
            throw;
        } catch (const css::uno::Exception&) {}
    }
}

void MakePagesPlain(const Reference<css::container::XIndexAccess>& Pages, const PlainValues& Plain) {
    // Each call fetches its own page by index; the values are shared but only read.
    InStrands(0, Pages->getCount(), [&](sal_Int32 Index) {
        MakeShapesPlain(Reference<css::container::XIndexAccess>(Pages->getByIndex(Index), UNO_QUERY), Plain);
    });
}

// No view of the document follows each change: much of a change's cost, with
// nothing to show for it in a hidden document.
class LockedControllers {
public:
    explicit LockedControllers(const Reference<css::lang::XComponent>& Document) : Model_(Document, UNO_QUERY) {
        if (Model_.is()) Model_->lockControllers();
    }
    ~LockedControllers() {
        // An exception must not leave a destructor, least of all while another one is already
        // unwinding the stack.
        try {
            if (Model_.is()) Model_->unlockControllers();
        } catch (const css::uno::Exception&) {
            // The office went away; the caller reports it.
        }
    }
    LockedControllers(const LockedControllers&) = delete;
    LockedControllers& operator=(const LockedControllers&) = delete;

private:
    // Empty if the document is no XModel; locking and unlocking then both do nothing.
    Reference<css::frame::XModel> Model_;
};

} // namespace

void TakeOffShapeEffects(UnoConnection& Connection, const Reference<css::lang::XComponent>& Document,
                         const std::string& What) {
    Connection.Guarded("preparing the words of " + What, [&] {
        const PlainValues Plain;
        // Taken before the first change and released when the lambda ends, also by an exception,
        // so the unlocking still falls within the guarded call.
        const LockedControllers Quiet(Document);
        Reference<css::drawing::XDrawPagesSupplier> Slides(Document, css::uno::UNO_QUERY_THROW);
        MakePagesPlain(Reference<css::container::XIndexAccess>(Slides->getDrawPages(), css::uno::UNO_QUERY_THROW),
                       Plain);
        Reference<css::drawing::XMasterPagesSupplier> Masters(Document, css::uno::UNO_QUERY_THROW);
        MakePagesPlain(Reference<css::container::XIndexAccess>(Masters->getMasterPages(), css::uno::UNO_QUERY_THROW),
                       Plain);
    });
}

} // namespace vellora
