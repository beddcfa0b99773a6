// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BannerStrip.h"

#include <QPainter>

#include "app/ToolIcons.h"

namespace vellora {

namespace {

// Keeps the strip at one height while its width follows the layout, and leaves the drawing to
// PaintPanelStrip over the widget's full area.
constexpr int StripHeight = 40;

} // namespace

TBannerStrip::TBannerStrip(QWidget* Parent) : QWidget(Parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName("to PDF");
}

QSize TBannerStrip::sizeHint() const {
    return {StripHeight * 3, StripHeight};
}

// 80 x 40, against the 120 x 40 preferred above.
QSize TBannerStrip::minimumSizeHint() const {
    return {StripHeight * 2, StripHeight};
}

void TBannerStrip::paintEvent(QPaintEvent*) {
    QPainter P(this);
    PaintPanelStrip(P, rect());
}

} // namespace vellora
