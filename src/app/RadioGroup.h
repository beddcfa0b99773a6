// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace vellora {

// A titled group of radio buttons laid out in columns whose one value is the index
// of the chosen item (-1 for none). Setting ItemIndex, from code or by a click,
// emits Click, so restoring a saved index has the effect a user's choice has.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Click)

public:
    TRadioGroup(const QString& Title, const QStringList& Items, int Columns, QWidget* Parent = nullptr);

    int ItemIndex() const;
    // Values outside -1 .. Count - 1 are clamped into it.
    void SetItemIndex(int Index);
    int Count() const;
    QString Item(int Index) const;

signals:
    void Click(int ItemIndex);

private:
    QButtonGroup* Buttons_;
};

} // namespace vellora
