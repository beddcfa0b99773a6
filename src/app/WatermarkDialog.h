// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "convert/WatermarkSettings.h"

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vellora {

class IUserDialogs;
class TRadioGroup;

// The colour numbers of the watermark font: red in the low byte, or a system colour
// with the high bit set, as the settings file stores them.
inline constexpr std::uint32_t ClWindowText = 0x80000008;

// The watermark dialog: its controls are the watermark settings. Modeless; Ok and
// Cancel only hide it, keeping whatever the fields hold.
//
// The conversions read the watermark on a worker thread, so the dialog keeps a copy
// of its controls' values, refreshed by every change signal, that Source() hands out
// under a lock; the widgets themselves are only read on the GUI thread. A change
// made while a conversion runs reaches the pages stamped after it.
class TFrmSetWaterMark : public QDialog {
    Q_OBJECT

public:
    TFrmSetWaterMark(IUserDialogs& Dialogs, QWidget* Parent = nullptr);
    ~TFrmSetWaterMark() override;

    // The values of the controls now (GUI thread).
    WatermarkControls Controls() const;
    // A reader of the latest values, callable on any thread, for as long as any copy
    // of it lives.
    std::function<WatermarkControls()> Source() const;

    // The font dialog on BitBtn1's font; on OK the choice becomes BitBtn1's font.
    void BitBtn1Click();

protected:
    // A font given to BitBtn1 by any means (the settings file too) is a change.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildControls();
    void Changed();

    IUserDialogs& Dialogs_;
    QLineEdit* edtText_;
    TRadioGroup* RadioGroup1_;
    QSpinBox* Seoffset_;
    QSpinBox* SeAngle_;
    QPushButton* BitBtn1_;
    struct Snapshot;
    std::shared_ptr<Snapshot> Snapshot_;
};

// The colour a colour number stands for: a system colour through the palette.
QColor ColorFromNumber(std::uint32_t Number);
std::uint32_t NumberFromColor(const QColor& Color);

// The font a button shows, with the colour number kept in its "FontColor" property.
std::uint32_t ButtonFontColor(const QWidget& Button);
void SetButtonFont(QWidget& Button, const QFont& Font, std::uint32_t ColorNumber);

} // namespace vellora
