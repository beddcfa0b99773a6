// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vellora {

// The "to PDF" strip at the top of the convert panel. It is painted each time at the
// screen's own resolution, so it stays sharp at any scale factor.
class TBannerStrip : public QWidget {
    Q_OBJECT

public:
    explicit TBannerStrip(QWidget* Parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

} // namespace vellora
