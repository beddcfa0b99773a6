// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/RefusingInteractionHandler.h"

#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>

namespace vellora {

using css::uno::Reference;
using css::uno::UNO_QUERY;

void RefusingInteractionHandler::handle(const Reference<css::task::XInteractionRequest>& Request) {
    if (!Request.is()) return;
    const css::uno::Any What = Request->getRequest();
    // Every password question (old binary formats, OpenDocument, encrypted OOXML)
    // derives from PasswordRequest.
    if (What.has<css::task::PasswordRequest>()) Password_ = true;
    if (What.has<css::document::BrokenPackageRequest>()) Broken_ = true;
    const auto Continuations = Request->getContinuations();
    for (const auto& Continuation : Continuations)
        if (Reference<css::task::XInteractionAbort> Abort(Continuation, UNO_QUERY); Abort.is()) {
            Abort->select();
            return;
        }
    for (const auto& Continuation : Continuations)
        if (Reference<css::task::XInteractionDisapprove> No(Continuation, UNO_QUERY); No.is()) {
            No->select();
            return;
        }
}

} // namespace vellora
