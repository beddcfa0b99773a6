// SPDX-License-Identifier: GPL-3.0-or-later
// The watermark dialog: modeless, its Ok and Cancel only hide it, its controls are
// the watermark (whatever they hold when a page is stamped), and BitBtn1's own font
// is the watermark font.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

// Opens the watermark dialog from the main window's tool button and checks it through its controls
// and through Source(), which hands out a callable that reads the watermark values. The tests
// change a control, call that reader again and compare, so they cover what a stamped page would be
// given rather than the widgets alone. The fixture builds a new window with its own settings file
// for each test, and the font dialog's result comes from the scripted dialogs.
class WatermarkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
        App_->Window->show();
        Find<QAbstractButton>(*App_->Window, "tbSetWaterMak").click();
    }
    TFrmSetWaterMark& D() { return *App_->WaterMark; }
    template <class T = QWidget>
    T& Get(const char* Name) {
        return Find<T>(D(), Name);
    }

    TempDir Dir_;
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    // Declared last so that it is destroyed first, while the dialogs, services and folder it was
    // built with still exist.
    std::unique_ptr<AppWindows> App_;
};

TEST_F(WatermarkDialogTest, OpensModelessWithItsDesignedValues) {
    EXPECT_TRUE(D().isVisible());
    EXPECT_FALSE(D().isModal());
    EXPECT_EQ(D().windowTitle(), "Set WaterMak");
    EXPECT_EQ(Get<TRadioGroup>("RadioGroup1").ItemIndex(), 1);
    EXPECT_EQ(Get<TRadioGroup>("RadioGroup1").Item(1), "centered ");
    EXPECT_EQ(Get("BitBtn1").property("Tag").toInt(), 89);
    EXPECT_EQ(Get("BitBtn1").font().family(), "Arial");
    EXPECT_EQ(Get("BitBtn1").font().pointSize(), 8);
    EXPECT_FALSE(Get("GroupBox4").isVisible());
    const WatermarkControls Values = D().Source()();
    EXPECT_EQ(Values.Text, "");
    EXPECT_EQ(Values.PositionIndex, 1);
    EXPECT_EQ(Values.Font.Name, "Arial");
    EXPECT_EQ(Values.Font.Size, 8);
}

TEST_F(WatermarkDialogTest, OkAndCancelOnlyHideAndTheFieldsStayInEffect) {
    for (const char* Button : {"BitBtn2", "BitBtn3"}) {
        // The first pass finds the dialog already open from SetUp; the second needs this click,
        // because the button pressed before has hidden it.
        Find<QAbstractButton>(*App_->Window, "tbSetWaterMak").click();
        Get<QLineEdit>("edtText").setText(QString("after ") + Button);
        Get<QPushButton>(Button).click();
        EXPECT_FALSE(D().isVisible()) << Button;
        EXPECT_EQ(D().Source()().Text, std::string("after ") + Button);
    }
}

TEST_F(WatermarkDialogTest, TheSpinBoxesKeepTheirLimitsAndThePositionPicksTheOffsetsSign) {
    Get<QSpinBox>("Seoffset").setValue(-100000);
    EXPECT_EQ(D().Source()().Offset, -100000);
    Get<QSpinBox>("Seoffset").setValue(50);
    Get<QSpinBox>("SeAngle").setValue(400);
    // The angle is held within 0 to 360, so 400 becomes 360 and -5 becomes 0, while the offset
    // above takes -100000 unchanged.
    EXPECT_EQ(D().Source()().Angle, 360);
    Get<QSpinBox>("SeAngle").setValue(-5);
    EXPECT_EQ(D().Source()().Angle, 0);
    // The offset box still holds 50 here: position 0 keeps it, the centred position 1 drops it to
    // 0, and position 2 negates it to -50.
    const struct { int Index, Offset; } Cases[] = {{0, 50}, {1, 0}, {2, -50}};
    for (const auto& C : Cases) {
        Get<TRadioGroup>("RadioGroup1").SetItemIndex(C.Index);
        EXPECT_EQ(ReadWatermarkSettings(D().Source()()).WatermarkOffset, C.Offset) << C.Index;
    }
}

TEST_F(WatermarkDialogTest, TheFontDialogStartsAtBitBtn1sFontAndItsChoiceBecomesTheWatermarkFont) {
    Get<QPushButton>("BitBtn1").click(); // cancelled
    // An assertion that stops the test, since the next lines index the first entry.
    ASSERT_EQ(Dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Dialogs_.Shown[0].Kind, "font");
    EXPECT_EQ(Dialogs_.Shown[0].Text, "Arial");
    EXPECT_EQ(Get("BitBtn1").font().family(), "Arial");

    QFont Chosen("DejaVu Serif", 30);
    Chosen.setItalic(true);
    Dialogs_.Font = ChosenFont{Chosen, QColor(0x11, 0x22, 0x33)};
    Get<QPushButton>("BitBtn1").click();
    EXPECT_EQ(Get("BitBtn1").font().family(), "DejaVu Serif");
    const WatermarkFont Font = D().Source()().Font;
    EXPECT_EQ(Font.Name, "DejaVu Serif");
    EXPECT_EQ(Font.Size, 30);
    EXPECT_TRUE(Font.Italic);
    EXPECT_FALSE(Font.Bold);
    // Blue 0x33 is the high byte, green 0x22 the middle and red 0x11 the low one, the reverse of
    // the order QColor was given.
    EXPECT_EQ(Font.Color, 0x332211u); // red in the low byte
}

} // namespace
} // namespace vellora::test
