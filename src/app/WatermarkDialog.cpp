// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WatermarkDialog.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <mutex>

#include "app/RadioGroup.h"
#include "app/UserDialogs.h"

namespace vellora {

// Edits the watermark settings and makes them readable from other threads. A change in a control
// leads to Changed(), which reads the widgets through Controls() and stores the result here under
// Mutex; functions handed out by Source() copy it back out under the same lock. The font lives on
// BitBtn1 itself, its colour as a number in a property of that button. The free functions convert
// between such numbers and QColor, and the constructor must build the controls before anything may
// call Changed().
struct TFrmSetWaterMark::Snapshot {
    std::mutex Mutex;
    WatermarkControls Values;
};

QColor ColorFromNumber(std::uint32_t Number) {
    if (Number == ClWindowText) return QApplication::palette().color(QPalette::WindowText);
    // Only a number with a zero top byte is read as red, green and blue; any other is shown in the
    // window text colour, as ClWindowText is.
    if (Number & 0xFF000000u) return QApplication::palette().color(QPalette::WindowText);
    // Red is the lowest byte: 0x00C86432 gives red 50, green 100 and blue 200.
    return QColor(Number & 0xFF, (Number >> 8) & 0xFF, (Number >> 16) & 0xFF);
}

// The reverse for plain colours: 50, 100, 200 gives 0x00C86432. Alpha is dropped, and a system
// colour does not come back as its system number.
std::uint32_t NumberFromColor(const QColor& Color) {
    return static_cast<std::uint32_t>(Color.red()) | static_cast<std::uint32_t>(Color.green()) << 8 |
           static_cast<std::uint32_t>(Color.blue()) << 16;
}

std::uint32_t ButtonFontColor(const QWidget& Button) {
    const QVariant Number = Button.property("FontColor");
    // A button that was never given a colour counts as having the window text colour.
    return Number.isValid() ? Number.toUInt() : ClWindowText;
}

void SetButtonFont(QWidget& Button, const QFont& Font, std::uint32_t ColorNumber) {
    // Once the event filter watches the button, this line and the next can each trigger Changed().
    // The first may store the new font with the old colour number; the second then completes the
    // pair.
    Button.setFont(Font);
    Button.setProperty("FontColor", ColorNumber);
    QPalette Palette = Button.palette();
    Palette.setColor(QPalette::ButtonText, ColorFromNumber(ColorNumber));
    Button.setPalette(Palette);
}

TFrmSetWaterMark::TFrmSetWaterMark(IUserDialogs& Dialogs, QWidget* Parent)
    : QDialog(Parent), Dialogs_(Dialogs), Snapshot_(std::make_shared<Snapshot>()) {
    setObjectName("FrmSetWaterMark");
    setWindowTitle("Set WaterMak");
    setModal(false);
    // The control pointers have no value until this returns, and Controls() reads all of them. The
    // change signals and the event filter are therefore attached only afterwards.
    BuildControls();
    connect(edtText_, &QLineEdit::textChanged, this, &TFrmSetWaterMark::Changed);
    connect(RadioGroup1_, &TRadioGroup::Click, this, &TFrmSetWaterMark::Changed);
    connect(Seoffset_, &QSpinBox::valueChanged, this, &TFrmSetWaterMark::Changed);
    connect(SeAngle_, &QSpinBox::valueChanged, this, &TFrmSetWaterMark::Changed);
    BitBtn1_->installEventFilter(this);
    // Fills the snapshot with the starting values, so that a reader gets them even when nobody has
    // touched a control.
    Changed();
}

TFrmSetWaterMark::~TFrmSetWaterMark() = default;

bool TFrmSetWaterMark::eventFilter(QObject* Watched, QEvent* Event) {
    // FontChange reports a new font, DynamicPropertyChange a new "FontColor" value, which sends no
    // font event.
    if (Watched == BitBtn1_ && (Event->type() == QEvent::FontChange || Event->type() == QEvent::DynamicPropertyChange))
        Changed();
    // The event is only observed; the button must still get it to redraw itself.
    return QDialog::eventFilter(Watched, Event);
}

void TFrmSetWaterMark::BuildControls() {
    auto* Layout = new QVBoxLayout(this);

    auto* GroupBox1 = new QGroupBox("content ", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* ContentLayout = new QVBoxLayout(GroupBox1);
    edtText_ = new QLineEdit(GroupBox1);
    edtText_->setObjectName("edtText");
    ContentLayout->addWidget(edtText_);
    Layout->addWidget(GroupBox1);

    auto* GroupBox3 = new QGroupBox("Position", this);
    GroupBox3->setObjectName("GroupBox3");
    auto* PositionLayout = new QVBoxLayout(GroupBox3);
    RadioGroup1_ = new TRadioGroup("", {"aboveleft", "centered ", "Right upper"}, 3, GroupBox3);
    RadioGroup1_->setObjectName("RadioGroup1");
    RadioGroup1_->SetItemIndex(1);
    PositionLayout->addWidget(RadioGroup1_);
    auto* NumbersLayout = new QHBoxLayout;
    auto* Label1 = new QLabel("offset：", GroupBox3);
    Label1->setObjectName("Label1");
    Seoffset_ = new QSpinBox(GroupBox3);
    Seoffset_->setObjectName("Seoffset");
    // Equal bounds (0 and 0) mean no limit.
    Seoffset_->setRange(INT_MIN, INT_MAX);
    Seoffset_->setValue(0);
    auto* Label2 = new QLabel("Angle:", GroupBox3);
    Label2->setObjectName("Label2");
    SeAngle_ = new QSpinBox(GroupBox3);
    SeAngle_->setObjectName("SeAngle");
    // The spin box forces values into this range, so Controls() reports an angle from 0 to 360.
    SeAngle_->setRange(0, 360);
    SeAngle_->setValue(0);
    NumbersLayout->addWidget(Label1);
    NumbersLayout->addWidget(Seoffset_, 1);
    NumbersLayout->addSpacing(8);
    NumbersLayout->addWidget(Label2);
    NumbersLayout->addWidget(SeAngle_, 1);
    PositionLayout->addLayout(NumbersLayout);
    Layout->addWidget(GroupBox3);

    auto* GroupBox2 = new QGroupBox("Set Font", this);
    GroupBox2->setObjectName("GroupBox2");
    auto* FontLayout = new QHBoxLayout(GroupBox2);
    BitBtn1_ = new QPushButton("Font", GroupBox2);
    BitBtn1_->setObjectName("BitBtn1");
    // Tag 89 marks the buttons whose font the settings file keeps.
    BitBtn1_->setProperty("Tag", 89);
    QFont Arial("Arial");
    Arial.setPointSize(8);
    SetButtonFont(*BitBtn1_, Arial, ClWindowText);
    BitBtn1_->setMinimumHeight(36);
    FontLayout->addWidget(BitBtn1_);
    connect(BitBtn1_, &QPushButton::clicked, this, &TFrmSetWaterMark::BitBtn1Click);
    Layout->addWidget(GroupBox2);

    // The preview area nothing shows.
    auto* GroupBox4 = new QGroupBox("预览", this);
    GroupBox4->setObjectName("GroupBox4");
    // A hidden widget takes no room in the layout.
    GroupBox4->setVisible(false);
    Layout->addWidget(GroupBox4);

    Layout->addStretch();
    auto* Buttons = new QHBoxLayout;
    auto* BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&Ok", this);
    BitBtn2->setObjectName("BitBtn2");
    auto* BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "&Cancel", this);
    BitBtn3->setObjectName("BitBtn3");
    // Neither keeps nor restores earlier values: what the fields hold stays in effect.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::hide);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::hide);
    Buttons->addStretch();
    Buttons->addWidget(BitBtn2);
    Buttons->addWidget(BitBtn3);
    Layout->addLayout(Buttons);

    // Comes after all controls are in the layout, because sizeHint() measures them. 282 by 322 is
    // the least size; longer texts or larger fonts widen it.
    resize(std::max(282, sizeHint().width()), std::max(322, sizeHint().height()));
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
}

WatermarkControls TFrmSetWaterMark::Controls() const {
    WatermarkControls Values;
    Values.Text = edtText_->text().toStdString();
    Values.PositionIndex = RadioGroup1_->ItemIndex();
    Values.Offset = Seoffset_->value();
    Values.Angle = SeAngle_->value();
    const QFont& Font = BitBtn1_->font();
    Values.Font.Name = Font.family().toStdString();
    // A font sized in pixels reports -1 points; 8 then stands in.
    Values.Font.Size = Font.pointSizeF() > 0 ? Font.pointSizeF() : 8;
    // Passing through QColor replaces a system number by the colour it shows now, so a black
    // window text becomes 0. A reader on another thread thus never needs the palette.
    Values.Font.Color = NumberFromColor(ColorFromNumber(ButtonFontColor(*BitBtn1_)));
    Values.Font.Bold = Font.bold();
    Values.Font.Italic = Font.italic();
    return Values;
}

std::function<WatermarkControls()> TFrmSetWaterMark::Source() const {
    // Captures the shared snapshot and not the dialog, so the function still works after the
    // dialog is gone and then keeps giving the last values.
    return [Shared = Snapshot_] {
        const std::lock_guard Lock(Shared->Mutex);
        // The copy is made before the lock is released.
        return Shared->Values;
    };
}

void TFrmSetWaterMark::Changed() {
    // The widgets are read before locking, so a waiting reader is held up only by the assignment.
    const WatermarkControls Values = Controls();
    {
        const std::lock_guard Lock(Snapshot_->Mutex);
        Snapshot_->Values = Values;
    }
    update();
}

void TFrmSetWaterMark::BitBtn1Click() {
    const ChosenFont Current{BitBtn1_->font(), ColorFromNumber(ButtonFontColor(*BitBtn1_))};
    const auto Chosen = Dialogs_.ChooseFont(this, Current);
    if (!Chosen) return;
    // The colour is stored as plain red, green and blue from here on, even when the user accepted
    // the window text colour unchanged.
    SetButtonFont(*BitBtn1_, Chosen->Font, NumberFromColor(Chosen->Color));
    // Stores the values once more with font and colour both in place, whatever events the button
    // sent.
    Changed();
}

} // namespace vellora
