// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace vellora {

// The About box: the product, its version, its licence and its home page. Made for one
// showing.
class TFrmAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAboutBox(QWidget* Parent = nullptr);
};

} // namespace vellora
