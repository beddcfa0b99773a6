// SPDX-License-Identifier: GPL-3.0-or-later
// The window for keyboard and screen-reader users and for long paths: Tab through
// every control in reading order, Return for Convert, one panel layout on every page
// with no caption cut, names for every control, a window that grows in width, and a
// banner painted sharp at scale factor 2.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSet>

#include <map>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

// The tool-bar button that shows each page, and the page's controls in reading order.
struct PageCase {
    const char* ToolButton;
    QStringList PageControls;
};

const QStringList ToolBarOrder = {"tbMainPage",    "tbWordToPDF", "tbPPtTOPDF", "tbPICTOPDF",
                                  "tbSetWaterMak", "tbAbout",     "tbHelp"};
// The office options (text, links, pages) are disabled on the picture page.
const QStringList OfficePanelOrder = {"edtUser", "ckbopen", "ckbtextlayer", "ckblinks",
                                      "rgpages", "ckbpdfa", "btnConvert"};
const QStringList PicturePanelOrder = {"edtUser", "ckbopen", "ckbpdfa", "btnConvert"};

const PageCase Pages[] = {
    {"tbWordToPDF",
     QStringList{"edtdocFilename", "btnselword", "edtpdffileName", "btnsavepdf", "TrackBar1"} + OfficePanelOrder},
    {"tbPPtTOPDF", QStringList{"edtpptFilename", "Button8", "edtpptpdf", "Button9", "cbpptnum", "ckbhiddenslides"} +
                       OfficePanelOrder},
    // The languages' edit is disabled until "Recognise text" is ticked.
    {"tbPICTOPDF", QStringList{"edtpic", "Button13", "edtpicpdf", "Button15", "rgpage", "ckbocr"} + PicturePanelOrder},
};

class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
        W().show();
        W().activateWindow();
        QApplication::setActiveWindow(&W());
        Pump();
    }
    void TearDown() override { App_.reset(); }

    TFrmwordtopdf& W() { return *App_->Window; }
    template <class T = QWidget>
    T& Get(const char* Name) {
        return Find<T>(W(), Name);
    }
    void Show(const char* ToolButton) {
        Get<QAbstractButton>(ToolButton).click();
        Pump();
    }
    static void Press(QWidget& Target, Qt::Key Key) {
        QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(&Target, &Down);
        QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier);
        QApplication::sendEvent(&Target, &Up);
    }
    // A control by its own name, or a part of one (a radio button) by its group's.
    static QString ControlName(const QWidget* Widget) {
        for (; Widget; Widget = Widget->parentWidget())
            if (!Widget->objectName().isEmpty() && !Widget->objectName().startsWith("qt_")) return Widget->objectName();
        return "(none)";
    }
    // The controls Tab reaches from the first tool button until it comes back to it.
    QStringList TabWalk() {
        QWidget& First = Get("tbMainPage");
        First.setFocus(Qt::TabFocusReason);
        Pump();
        QStringList Walk;
        for (int Step = 0; Step < 60; ++Step) {
            QWidget* Focus = QApplication::focusWidget();
            if (!Focus) return Walk << "(no focus)";
            const QString Name = ControlName(Focus);
            if (Step > 0 && Focus == &First) break;
            if (Walk.isEmpty() || Walk.back() != Name) Walk << Name;
            Press(*Focus, Qt::Key_Tab);
        }
        return Walk;
    }

    TempDir Dir_;
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    std::unique_ptr<AppWindows> App_;
};

TEST_F(WindowLayoutTest, TabRunsThroughEveryControlOfThePageInReadingOrderAndBackToTheToolBar) {
    for (const PageCase& Page : Pages) {
        SCOPED_TRACE(Page.ToolButton);
        Show(Page.ToolButton);
        EXPECT_EQ(TabWalk().join(' ').toStdString(), (ToolBarOrder + Page.PageControls).join(' ').toStdString());
    }
    // Back on a page shown before, the order is that page's again.
    Show("tbWordToPDF");
    EXPECT_EQ(TabWalk().join(' ').toStdString(), (ToolBarOrder + Pages[0].PageControls).join(' ').toStdString());
    // Ticked, it is reached right after its check box.
    Show("tbPICTOPDF");
    Get<QCheckBox>("ckbocr").setChecked(true);
    EXPECT_TRUE(TabWalk().join(' ').contains("ckbocr edtocrlang edtUser"));
}

TEST_F(WindowLayoutTest, ReturnInAnyEditOfThePagePressesConvert) {
    const struct {
        const char* ToolButton;
        const char* Edit;
        const char* Message; // the page's input check, with its source left empty
    } Cases[] = {{"tbWordToPDF", "edtdocFilename", "Word doc file can't for empty"},
                 {"tbWordToPDF", "edtUser", "Word doc file can't for empty"},
                 {"tbPPtTOPDF", "edtpptpdf", "PPT Files can't for empty"},
                 {"tbPICTOPDF", "edtpicpdf", "Picture files can't for empty"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Edit);
        Show(C.ToolButton);
        Dialogs_.Shown.clear();
        auto& Edit = Get<QLineEdit>(C.Edit);
        Edit.setFocus();
        Press(Edit, Qt::Key_Return);
        WaitUntil([&] { return !W().Converting(); });
        EXPECT_EQ(Dialogs_.Texts("error"), std::vector<QString>{C.Message});
    }
    // A disabled Convert (a conversion running) is not pressed by Return.
    Get<QPushButton>("btnConvert").setEnabled(false);
    Dialogs_.Shown.clear();
    Press(Get<QLineEdit>("edtpic"), Qt::Key_Return);
    Pump();
    EXPECT_TRUE(Dialogs_.Shown.empty());
}

// Alt with a caption's underlined letter reaches one control; two captions with the
// same letter on one page would make Alt cycle between them.
TEST_F(WindowLayoutTest, NoTwoCaptionsOfAPageShareTheirAltLetter) {
    for (const PageCase& Page : Pages) {
        SCOPED_TRACE(Page.ToolButton);
        Show(Page.ToolButton);
        std::map<QChar, QString> Letters;
        for (QWidget* Widget : W().findChildren<QWidget*>()) {
            if (!Widget->isVisible()) continue;
            QString Caption;
            if (auto* Button = qobject_cast<QAbstractButton*>(Widget)) Caption = Button->text();
            if (auto* Label = qobject_cast<QLabel*>(Widget)) Caption = Label->text();
            if (auto* Group = qobject_cast<QGroupBox*>(Widget)) Caption = Group->title();
            const auto At = Caption.indexOf('&');
            if (At < 0 || At + 1 >= Caption.size() || Caption[At + 1] == '&') continue;
            const QChar Letter = Caption[At + 1].toLower();
            EXPECT_FALSE(Letters.count(Letter))
                << "\"" << Caption.toStdString() << "\" and \"" << Letters[Letter].toStdString() << "\"";
            Letters[Letter] = Caption;
        }
        // The panel's own: Author, open, Convert at least.
        EXPECT_GE(Letters.size(), 3u);
    }
}

TEST_F(WindowLayoutTest, ThePanelLiesAlikeOnEveryPageAndNoCaptionIsCut) {
    auto& Panel = Get<QGroupBox>("GBRight");
    std::optional<QRect> First;
    for (const int Width : {W().minimumWidth(), W().minimumWidth() + 300}) {
        W().resize(Width, W().height());
        for (const PageCase& Page : Pages) {
            SCOPED_TRACE(std::string(Page.ToolButton) + " at width " + std::to_string(Width));
            Show(Page.ToolButton);
            const QRect InWindow(Panel.mapTo(&W(), QPoint(0, 0)), Panel.size());
            // Right-aligned: the same size on every page and width, the same place
            // from the window's right edge.
            const QRect FromRight(InWindow.left() - W().width(), InWindow.top(), InWindow.width(), InWindow.height());
            if (!First) First = FromRight;
            EXPECT_EQ(FromRight, *First);
            EXPECT_GE(Panel.width(), 165);
            for (QAbstractButton* Button : W().findChildren<QAbstractButton*>()) {
                if (!Button->isVisibleTo(&W()) || !Button->isVisible()) continue;
                EXPECT_LE(Button->sizeHint().width(), Button->width())
                    << ControlName(Button).toStdString() << " \"" << Button->text().toStdString() << "\"";
            }
            for (QGroupBox* Group : W().findChildren<QGroupBox*>()) {
                if (!Group->isVisible()) continue;
                EXPECT_LE(Group->minimumSizeHint().width(), Group->width())
                    << ControlName(Group).toStdString() << " \"" << Group->title().toStdString() << "\"";
            }
        }
    }
}

TEST_F(WindowLayoutTest, OnlyTheOfficePagesOfferTheOfficeOptions) {
    for (const auto& [ToolButton, Office] :
         {std::pair{"tbWordToPDF", true}, std::pair{"tbPICTOPDF", false}, std::pair{"tbPPtTOPDF", true}}) {
        SCOPED_TRACE(ToolButton);
        Show(ToolButton);
        for (const char* Option : {"ckbtextlayer", "ckblinks", "rgpages"}) EXPECT_EQ(Get(Option).isEnabled(), Office);
        EXPECT_TRUE(Get("ckbpdfa").isEnabled());
    }
}

TEST_F(WindowLayoutTest, AScreenReaderFindsANameForEveryControl) {
    for (const PageCase& Page : Pages) {
        SCOPED_TRACE(Page.ToolButton);
        Show(Page.ToolButton);
        // Every control Tab can reach, found through the accessibility tree.
        QSet<QWidget*> Reached;
        std::function<void(QAccessibleInterface*)> Walk = [&](QAccessibleInterface* Node) {
            if (!Node) return;
            if (auto* Widget = qobject_cast<QWidget*>(Node->object());
                Widget && Widget->isVisible() && (Widget->focusPolicy() & Qt::TabFocus)) {
                Reached << Widget;
                EXPECT_FALSE(Node->text(QAccessible::Name).trimmed().isEmpty()) << ControlName(Widget).toStdString();
            }
            for (int I = 0; I < Node->childCount(); ++I) Walk(Node->child(I));
        };
        Walk(QAccessible::queryAccessibleInterface(&W()));
        for (QWidget* Widget : W().findChildren<QWidget*>()) {
            if (Widget->window() == &W() && Widget->isVisible() && Widget->isEnabled() &&
                (Widget->focusPolicy() & Qt::TabFocus)) {
                EXPECT_TRUE(Reached.contains(Widget)) << ControlName(Widget).toStdString();
            }
        }
    }
    auto NameOf = [this](const char* Control) {
        return QAccessible::queryAccessibleInterface(&Get(Control))->text(QAccessible::Name);
    };
    Show("tbWordToPDF");
    const struct {
        const char* Control;
        const char* Name;
    } Names[] = {{"tbMainPage", "Main Page"},
                 {"tbPPtTOPDF", "PPT To PDF"},
                 {"tbSetWaterMak", "Set WaterMak"},
                 {"tbHelp", "Help"},
                 {"edtUser", "Author"},
                 {"edtdocFilename", "Select Word Document"},
                 {"edtpdffileName", "Select the output PDF"},
                 {"btnConvert", "Convert"}};
    for (const auto& N : Names) EXPECT_EQ(NameOf(N.Control), N.Name) << N.Control;
}

TEST_F(WindowLayoutTest, TheWindowGrowsInWidthWithItsEditsWhileThePanelKeepsItsWidth) {
    EXPECT_GE(W().minimumWidth(), 564);
    EXPECT_GE(W().minimumHeight(), 364);
    EXPECT_EQ(W().maximumHeight(), W().minimumHeight());
    EXPECT_GT(W().maximumWidth(), W().minimumWidth());
    Show("tbPICTOPDF");
    const int Edit = Get("edtpic").width();
    const int Panel = Get("GBRight").width();
    W().resize(W().width() + 400, W().height());
    Pump();
    EXPECT_EQ(Get("edtpic").width(), Edit + 400);
    EXPECT_EQ(Get("GBRight").width(), Panel);
    // Never below the smallest size its pages need.
    W().resize(100, 100);
    Pump();
    EXPECT_EQ(W().size(), W().minimumSize());
}

// Sharpness: the squared steps between neighbouring pixels of each row. Stretching a
// picture spreads each step over several pixels, which keeps their sum but not the
// sum of their squares.
long long EdgeEnergy(const QImage& Image) {
    long long Sum = 0;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 1; X < Image.width(); ++X) {
            const int Step = qGray(Image.pixel(X, Y)) - qGray(Image.pixel(X - 1, Y));
            Sum += Step * Step;
        }
    }
    return Sum;
}

TEST_F(WindowLayoutTest, TheBannerIsPaintedAtTheScreensPixelRatio) {
    QWidget& Banner = Get("Image1");
    auto Render = [&](qreal Ratio) {
        QImage Image((QSizeF(Banner.size()) * Ratio).toSize(), QImage::Format_ARGB32);
        Image.setDevicePixelRatio(Ratio);
        Image.fill(Qt::black);
        Banner.render(&Image);
        return Image;
    };
    const QImage Sharp = Render(2);
    // What a picture made at scale 1 and stretched to scale 2 would look like.
    const QImage Stretched = Render(1).scaled(Sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(static_cast<double>(EdgeEnergy(Sharp)), 1.3 * static_cast<double>(EdgeEnergy(Stretched)));
    // And it is the banner: white text over the blue strip.
    EXPECT_EQ(Sharp.pixelColor(2, Sharp.height() / 2).blue() > 100, true);
}

} // namespace
} // namespace vellora::test
