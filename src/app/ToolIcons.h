// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QPainter;
class QRect;

namespace vellora {

// The pictures of the tool bar and the forms, drawn in code so the program needs
// no image files at run time.
enum class ToolPicture { Home, Word, Presentation, Picture, Watermark, About, Help };

QIcon ToolIcon(ToolPicture Picture);
// The program's icon: a page with a red PDF band (the desktop's copy is vellora.svg).
QIcon ApplicationIcon();
// Paints the strip at the top of the convert panel over Area, in vectors: sharp at
// whatever device pixel ratio P's device has.
void PaintPanelStrip(QPainter& P, const QRect& Area);

} // namespace vellora
