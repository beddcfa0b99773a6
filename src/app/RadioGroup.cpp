// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace vellora {

// Keeps the choice in a button group whose ids are the item positions, so the checked id is the
// item index and -1 means none is checked. User clicks and changes from code reach listeners
// through the same signal.
TRadioGroup::TRadioGroup(const QString& Title, const QStringList& Items, int Columns, QWidget* Parent)
    : QGroupBox(Title, Parent), Buttons_(new QButtonGroup(this)) {
    auto* Grid = new QGridLayout(this);
    Grid->setContentsMargins(6, 4, 6, 4);
    // Rounds up so that a remainder gets a row: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3, so
    // items 0 to 2 fill column 0 and item 3 starts column 1.
    const int PerColumn = (static_cast<int>(Items.size()) + Columns - 1) / std::max(Columns, 1);
    for (int I = 0; I < Items.size(); ++I) {
        auto* Button = new QRadioButton(Items[I], this);
        Buttons_->addButton(Button, I);
        // Items fill the first column top to bottom, then the next.
        Grid->addWidget(Button, PerColumn > 0 ? I % PerColumn : 0, PerColumn > 0 ? I / PerColumn : 0);
    }
    connect(Buttons_, &QButtonGroup::idClicked, this, [this](int Id) { emit Click(Id); });
}

int TRadioGroup::ItemIndex() const {
    return Buttons_->checkedId();
}

void TRadioGroup::SetItemIndex(int Index) {
    Index = std::clamp(Index, -1, Count() - 1);
    if (Index < 0) {
        // An exclusive group cannot uncheck its button directly.
        Buttons_->setExclusive(false);
        for (auto* Button : Buttons_->buttons()) Button->setChecked(false);
        Buttons_->setExclusive(true);
    } else {
        Buttons_->button(Index)->setChecked(true);
    }
    // setChecked does not raise idClicked, so the signal is sent here, with the clamped index.
    emit Click(Index);
}

int TRadioGroup::Count() const {
    return static_cast<int>(Buttons_->buttons().size());
}

QString TRadioGroup::Item(int Index) const {
    auto* Button = Buttons_->button(Index);
    return Button ? Button->text() : QString();
}

} // namespace vellora
