// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <com/sun/star/lang/XComponent.hpp>

namespace vellora {

class UnoConnection;

// Takes off, in the open presentation Document, every shape's fill, shadow,
// transparency, soft edge and glow, on its slides and their masters, inside
// groups too. The words stay where they were: a shape's text is laid out the same
// without them, while the office's PDF export spends most of its time on them
// (blurred shadows and gradient transparency become bitmaps). The document is
// changed only in the office's memory; its file is never touched. What names the
// deck in messages.
void TakeOffShapeEffects(UnoConnection& Connection, const css::uno::Reference<css::lang::XComponent>& Document,
                         const std::string& What);

} // namespace vellora
