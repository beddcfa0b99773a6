// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a person meets it: what it shows at start, the pages and the
// convert panel that follows them, Browse, the input checks and the Word guard with
// their message boxes, the quality caption, the web pages and the About box.
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <mutex>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "convert/WorkFolderScope.h"
#include "platform/system/FileVersion.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

// Drives the main window through its widgets, found by object name, and checks what it shows and
// which dialogs, shell calls and process ends it asks for. SetUp hands the window services that
// record into the fixture's fields and take their answers from them. A test therefore sets
// WordRuns_, ShellResult_ or Dialogs_ first, then clicks, then reads the widgets and the records.
// Conversions and web pages go on after the click has returned, so those tests wait with WaitUntil
// before they look.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are kept in the test's own folder, so the start values checked below do not
        // depend on what another run saved.
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.ShellOpen = [this](const std::string& Target, const std::string& Verb) {
            // The opener may be called from a thread other than the test's, so the record is
            // written under a lock.
            const std::lock_guard Lock(OpenedMutex_);
            Opened_.push_back(Target + "|" + Verb);
            return ShellResult_;
        };
        // The first function answers whether a process runs, the second ends one. Ending also
        // clears WordRuns_, so a later question finds Word gone.
        Services_.WordProcesses = {[this](const std::string&) { return WordRuns_; },
                                   [this](const std::string& Name) {
                                       Ended_.push_back(Name);
                                       WordRuns_ = false;
                                       return true;
                                   }};
        // The services must be complete here, since the windows are built from them.
        App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
        // A child's isVisible() stays false until its window is shown, so the visibility checks in
        // the tests mean something only after this.
        W().show();
    }
    // The window has to go before the fixture's members do. OpenedMutex_, Opened_ and the Word
    // fields are declared after App_ and so would be destroyed before it, while the service
    // functions still refer to them.
    void TearDown() override { App_.reset(); }

    TFrmwordtopdf& W() { return *App_->Window; }
    template <class T = QWidget>
    T& Get(const char* Name) {
        return Find<T>(W(), Name);
    }
    // Looks the name up as QAbstractButton, so the same helper serves tool buttons and push
    // buttons.
    void Click(const char* Name) { Get<QAbstractButton>(Name).click(); }
    // Makes a file of Size bytes of 'x' and returns its full path. Only its name, size and
    // existence matter to the tests; it is no real document.
    std::string Touch(const std::string& Name, std::size_t Size = 10) {
        const std::string Path = Dir_.File(Name);
        WriteFile(Path, std::string(Size, 'x'));
        return Path;
    }

    TempDir Dir_;
    // Stands in for the message and file boxes: Files and Answers hold the replies to give, Shown
    // keeps what was asked. With no reply left, a box counts as cancelled.
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    std::unique_ptr<AppWindows> App_;
    std::mutex OpenedMutex_;
    // Guarded by OpenedMutex_ while an opener call may still be under way.
    std::vector<std::string> Opened_;
    // What the opener returns. 42 passes as success; a test below sets 2 to get the error box.
    int ShellResult_ = 42;
    bool WordRuns_ = false;
    // Names of the processes the window asked to end, in order; empty as long as the user has not
    // agreed.
    std::vector<std::string> Ended_;
};

TEST_F(WindowTest, StartsOnTheWordPageWithTheConvertPanelAndItsTexts) {
    // The version part is read from the running test program itself, so the expected title follows
    // the build instead of a fixed text.
    EXPECT_EQ(W().windowTitle(),
              "Vellora Converter  V2.0" + QString::fromStdString(GetFileVersionText("/proc/self/exe")));
    EXPECT_EQ(W().objectName(), "Frmwordtopdf");
    auto& Pages = Get<QTabWidget>("PageControl1");
    EXPECT_EQ(Pages.count(), 4);
    EXPECT_EQ(Pages.currentIndex(), 1);
    EXPECT_FALSE(Pages.tabBar()->isVisible());
    // Compares addresses: the panel must be a direct child of the Word page's own sheet, not
    // merely look as if it lay there.
    EXPECT_EQ(Get<QGroupBox>("GBRight").parentWidget(), &Get("TabSheet2"));
    EXPECT_TRUE(Get<QGroupBox>("GBRight").isVisible());
    EXPECT_EQ(W().PanelText(0), "Vellora Converter V2.0(Build 110310)");
    EXPECT_EQ(W().PanelText(1), "");
    EXPECT_EQ(Get<QLabel>("StatusPanel0").width(), 235);
    EXPECT_EQ(Get<QLabel>("StatusPanel1").width(), 100);
    EXPECT_GE(Get<QLabel>("StatusPanel2").width(), 50);
    EXPECT_EQ(W().WorkFolder(), DefaultWorkFolder());
    EXPECT_EQ(W().WordMethod(), 1);
    EXPECT_TRUE(Get<QCheckBox>("ckbopen").isChecked());
    EXPECT_EQ(Get<QSlider>("TrackBar1").value(), 100);
    EXPECT_EQ(Get<QGroupBox>("GroupBox3").title(), "Export PDF Quality (100%) ");
    EXPECT_FALSE(Get<TRadioGroup>("RadioGroup1").isVisible());
    EXPECT_EQ(Get<QComboBox>("cbpptnum").currentText(), "1");
    EXPECT_EQ(Get<TRadioGroup>("rgpage").ItemIndex(), 0);
    EXPECT_EQ(Get<QLabel>("lbltime").text(), "https://vellora.example");
    EXPECT_FALSE(App_->WaterMark->isVisible());
    // Starting up must not bring up any box.
    EXPECT_TRUE(Dialogs_.Shown.empty());
}

TEST_F(WindowTest, TheToolBarHoldsItsButtonsInOrderWithHintsAndPageTags) {
    QStringList Names, Hints;
    for (QObject* Child : Get<QToolBar>("ToolBar1").children()) {
        auto* Button = qobject_cast<QToolButton*>(Child);
        // QToolBar keeps an internal overflow button among its children, with a name that starts
        // with "qt_"; it is not one of the window's own.
        if (!Button || Button->objectName().startsWith("qt_")) continue;
        Names << Button->objectName();
        Hints << Button->toolTip();
    }
    EXPECT_EQ(Names, QStringList({"tbMainPage", "tbWordToPDF", "tbPPtTOPDF", "tbPICTOPDF", "tbSetWaterMak", "tbAbout",
                                  "tbHelp"}));
    EXPECT_EQ(Hints, QStringList({"Main Page", "Word To PDF", "PPT To PDF", "Picture To PDF", "Set WaterMak", "About",
                                  "Help"}));
    // The tag is the index of the page the button leads to, the same numbers the next test finds
    // in currentIndex().
    EXPECT_EQ(Get("tbWordToPDF").property("Tag").toInt(), 1);
    EXPECT_EQ(Get("tbPPtTOPDF").property("Tag").toInt(), 2);
    EXPECT_EQ(Get("tbPICTOPDF").property("Tag").toInt(), 3);
    EXPECT_FALSE(Get("ToolButton2").isEnabled());
}

TEST_F(WindowTest, TheToolBarMovesTheOneConvertPanelToThePageItShows) {
    auto& Pages = Get<QTabWidget>("PageControl1");
    // The Word page comes last because the window starts on it; as the first step it would not
    // show that anything had moved.
    const struct {
        const char* Button;
        int Page;
        const char* Sheet;
    } Steps[] = {{"tbPPtTOPDF", 2, "TabSheet3"}, {"tbPICTOPDF", 3, "TabSheet4"}, {"tbWordToPDF", 1, "TabSheet2"}};
    for (const auto& S : Steps) {
        Click(S.Button);
        EXPECT_EQ(Pages.currentIndex(), S.Page) << S.Button;
        EXPECT_EQ(Get("GBRight").parentWidget(), &Get(S.Sheet)) << S.Button;
        EXPECT_TRUE(Get("btnConvert").isVisible()) << S.Button;
    }
    // findChildren searches the whole tree, so a count of one shows that the panel was moved and
    // not made anew for each page.
    EXPECT_EQ(W().findChildren<QGroupBox*>("GBRight").size(), 1);
}

TEST_F(WindowTest, BrowseFillsTheSourceAndAlwaysRewritesTheTargetAndLabels) {
    const std::string Doc = Touch("report.doc", 2048);
    // One reply for two clicks on Browse: the first takes the file, the second finds none and is
    // cancelled.
    Dialogs_.Files = {QString::fromStdString(Doc)};
    Click("btnselword");
    ASSERT_EQ(Dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Dialogs_.Shown[0].Kind, "open");
    EXPECT_EQ(Dialogs_.Shown[0].Filters.mid(0, 2), QStringList({"*.doc (*.doc)", "*.docx (*.docx)"}));
    EXPECT_EQ(Get<QLineEdit>("edtdocFilename").text().toStdString(), Doc);
    // The target is the source path with its extension replaced, in the same folder: report.doc
    // gives report.pdf.
    EXPECT_EQ(Get<QLineEdit>("edtpdffileName").text().toStdString(), Dir_.File("report.pdf"));
    EXPECT_EQ(Get<QLabel>("lblFileName").text(), "FileName:report.doc");
    EXPECT_EQ(Get<QLabel>("lblFileSize").text(), "FileSize : 2KB");
    EXPECT_EQ(Get<QLabel>("LbLFileType").text(), "FileType: Word");

    // Cancelled: the source stays, the target is rewritten from it all the same.
    Get<QLineEdit>("edtpdffileName").setText("elsewhere.pdf");
    Click("btnselword");
    // The second box starts at the file already in the source field.
    EXPECT_EQ(Dialogs_.Shown.back().Initial.toStdString(), Doc);
    EXPECT_EQ(Get<QLineEdit>("edtdocFilename").text().toStdString(), Doc);
    EXPECT_EQ(Get<QLineEdit>("edtpdffileName").text().toStdString(), Dir_.File("report.pdf"));
    EXPECT_TRUE(Dialogs_.Texts("error").empty());
}

TEST_F(WindowTest, FileLabelsCountWholeKilobytesAndNameTheKind) {
    Click("tbPPtTOPDF");
    // Sizes are divided by 1024 and cut, not rounded: 1023 gives 0KB, and 5000, about 4.9, gives
    // 4KB. All files are chosen on the PowerPoint page, so "b.DOC" shows that the kind comes from
    // the file name, whatever its case, and not from the page.
    const struct {
        const char* Name;
        std::size_t Size;
        const char* Kb;
        const char* Type;
    } Cases[] = {{"a.ppt", 1023, "FileSize : 0KB", "FileType: PowerPoint"},
                 {"b.DOC", 10, "FileSize : 0KB", "FileType: Word"},
                 {"c.pptx", 5000, "FileSize : 4KB", "FileType: Picture"},
                 {"d.JPEG", 10, "FileSize : 0KB", "FileType: Picture"}};
    for (const auto& C : Cases) {
        Dialogs_.Files = {QString::fromStdString(Touch(C.Name, C.Size))};
        Click("Button8");
        EXPECT_EQ(Get<QLabel>("lblFileSize").text(), C.Kb) << C.Name;
        EXPECT_EQ(Get<QLabel>("LbLFileType").text(), C.Type) << C.Name;
        EXPECT_EQ(Get<QLabel>("lblFileName").text(), QString("FileName:") + C.Name);
    }
}

TEST_F(WindowTest, AnUnreadableSourceShowsTheOpenErrorAndThePicturePageKeepsItsTarget) {
    // Word page: the target is set first, then the labels fail.
    Click("btnselword");
    // No file was queued, so the box was cancelled and the source is still empty; reading the size
    // of "" is what fails.
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_TRUE(Dialogs_.Texts("error")[0].startsWith("Cannot open file \"\""));
    // An empty source with the extension added leaves just ".pdf", which shows that the target was
    // written before the error.
    EXPECT_EQ(Get<QLineEdit>("edtpdffileName").text(), ".pdf");

    // Picture page: the labels come first, so their failure leaves the target alone.
    Click("tbPICTOPDF");
    // The box is cancelled here too, so this missing file stays as the source and its labels
    // cannot be filled.
    Get<QLineEdit>("edtpic").setText(QString::fromStdString(Dir_.File("missing.jpg")));
    Get<QLineEdit>("edtpicpdf").setText("kept.pdf");
    Click("Button13");
    EXPECT_EQ(Dialogs_.Texts("error").size(), 2u);
    EXPECT_EQ(Get<QLineEdit>("edtpicpdf").text(), "kept.pdf");
    // Index 2 is the second file box: 0 and 1 are the Word page's box and its error, 3 is the
    // error of this page.
    EXPECT_EQ(Dialogs_.Shown[2].Filters.mid(0, 4),
              QStringList({"*.jpg (*.jpg)", "*.bmp (*.bmp)", "*.wmf (*.wmf)", "*.emf (*.emf)"}));
}

TEST_F(WindowTest, BrowseForTheTargetStartsAtAnExistingFileAndEndsInPdf) {
    // A target that does not exist yet is not offered as the starting point, so Initial is
    // expected to be empty.
    Get<QLineEdit>("edtpdffileName").setText(QString::fromStdString(Dir_.File("not-there.pdf")));
    Dialogs_.Files = {QString::fromStdString(Dir_.File("out.txt"))};
    Click("btnsavepdf");
    EXPECT_EQ(Dialogs_.Shown.back().Initial, "");
    EXPECT_EQ(Dialogs_.Shown.back().Filters, QStringList({"*.pdf (*.pdf)"}));
    // The chosen out.txt becomes out.pdf: the extension is replaced, not added to.
    EXPECT_EQ(Get<QLineEdit>("edtpdffileName").text().toStdString(), Dir_.File("out.pdf"));

    const std::string Existing = Touch("old.pdf");
    Get<QLineEdit>("edtpdffileName").setText(QString::fromStdString(Existing));
    Click("btnsavepdf"); // cancelled
    EXPECT_EQ(Dialogs_.Shown.back().Initial.toStdString(), Existing);
    EXPECT_EQ(Get<QLineEdit>("edtpdffileName").text().toStdString(), Existing);
}

TEST_F(WindowTest, EveryInputCheckShowsItsMessageInAnErrorBox) {
    // An existing file gets past the source checks, so the rows that use it reach the check for an
    // empty target. What it holds does not matter, as no conversion starts.
    const std::string Source = Touch("source.bin");
    // Each page has three rows: empty source, missing source, empty target. The first two carry a
    // filled target, so only the source can be at fault. Messages are compared in full, because
    // wording and spacing differ from page to page.
    const struct {
        const char* Page;
        const char *SourceEdit, *TargetEdit;
        std::string SourceText, TargetText, Message;
    } Cases[] = {
        {"tbWordToPDF", "edtdocFilename", "edtpdffileName", "", "x.pdf", "Word doc file can't for empty"},
        {"tbWordToPDF", "edtdocFilename", "edtpdffileName", "/no/such.doc", "x.pdf",
         "/no/such.doc Document file does not exist"},
        {"tbWordToPDF", "edtdocFilename", "edtpdffileName", Source, "", "pdfFiles can't for empty"},
        {"tbPPtTOPDF", "edtpptFilename", "edtpptpdf", "", "x.pdf", "PPT Files can't for empty"},
        {"tbPPtTOPDF", "edtpptFilename", "edtpptpdf", "/no/such.ppt", "x.pdf",
         "/no/such.ppt Document file does not exist"},
        {"tbPPtTOPDF", "edtpptFilename", "edtpptpdf", Source, "", "pdf Files can't for empty"},
        {"tbPICTOPDF", "edtpic", "edtpicpdf", "", "x.pdf", "Picture files can't for empty"},
        {"tbPICTOPDF", "edtpic", "edtpicpdf", "/no/such.jpg", "x.pdf", "/no/such.jpgPicture file does not exist"},
        {"tbPICTOPDF", "edtpic", "edtpicpdf", Source, "", "pdfFiles can't for empty"},
    };
    for (const auto& C : Cases) {
        // Cleared for each row, so that a count of one means this click brought exactly one box.
        Dialogs_.Shown.clear();
        Click(C.Page);
        Get<QLineEdit>(C.SourceEdit).setText(QString::fromStdString(C.SourceText));
        Get<QLineEdit>(C.TargetEdit).setText(QString::fromStdString(C.TargetText));
        Click("btnConvert");
        ASSERT_EQ(Dialogs_.Shown.size(), 1u) << C.Message;
        EXPECT_EQ(Dialogs_.Shown[0].Kind, "error");
        EXPECT_EQ(Dialogs_.Shown[0].Text.toStdString(), C.Message);
        EXPECT_EQ(Dialogs_.Shown[0].Caption, "Vellora Converter");
        // A failed check ends before the conversion begins, so Convert must be usable again at
        // once.
        EXPECT_TRUE(Get("btnConvert").isEnabled()) << C.Message;
        EXPECT_FALSE(W().Converting());
    }
}

TEST_F(WindowTest, AnExistingTargetIsReplacedOnlyAfterOkAndCancelDoesNothing) {
    // %1 stands for the target path. The three questions differ in a space or a capital letter, so
    // each page is held to its own text.
    const struct {
        const char *Page, *SourceEdit, *TargetEdit, *Question;
    } Cases[] = {{"tbWordToPDF", "edtdocFilename", "edtpdffileName", "%1File already exists, is deleted?"},
                 {"tbPPtTOPDF", "edtpptFilename", "edtpptpdf", "%1File already exists, Is deleted?"},
                 {"tbPICTOPDF", "edtpic", "edtpicpdf", "%1 File already exists, is deleted?"}};
    const std::string Source = Touch("source.bin");
    for (const auto& C : Cases) {
        // Written for each page, so that the file surely exists when Convert looks for it.
        const std::string Target = Touch("existing.pdf");
        Dialogs_.Shown.clear();
        Click(C.Page);
        Get<QLineEdit>(C.SourceEdit).setText(QString::fromStdString(Source));
        Get<QLineEdit>(C.TargetEdit).setText(QString::fromStdString(Target));
        Click("btnConvert"); // no answer: Cancel
        ASSERT_EQ(Dialogs_.Shown.size(), 1u);
        const QString Question = QString(C.Question).arg(QString::fromStdString(Target));
        EXPECT_EQ(Dialogs_.Shown[0].Kind, "confirm");
        EXPECT_EQ(Dialogs_.Shown[0].Text, Question);
        // The question serves as both the text and the caption of the box.
        EXPECT_EQ(Dialogs_.Shown[0].Caption, Question);
        // The ten bytes are still there, so Cancel neither deleted nor emptied the file.
        EXPECT_EQ(ReadFile(Target), std::string(10, 'x'));
        EXPECT_TRUE(Get("btnConvert").isEnabled());
    }
}

TEST_F(WindowTest, TheWordGuardTellsThenAsksAndCancelConvertsNothing) {
    // Makes the process query answer yes, which is what sets off the guard.
    WordRuns_ = true;
    Get<QLineEdit>("edtdocFilename").setText(QString::fromStdString(Touch("report.doc")));
    // This target does not exist yet, so no question about replacing it mixes with the guard's two
    // boxes.
    Get<QLineEdit>("edtpdffileName").setText(QString::fromStdString(Dir_.File("report.pdf")));
    Click("btnConvert");
    ASSERT_EQ(Dialogs_.Shown.size(), 2u);
    EXPECT_EQ(Dialogs_.Shown[0].Kind, "information");
    EXPECT_EQ(Dialogs_.Shown[0].Text, "Word Has been in operation, please Save yourself files, shut down word");
    EXPECT_EQ(Dialogs_.Shown[1].Kind, "confirm");
    EXPECT_EQ(Dialogs_.Shown[1].Text, "Word has been in operation, whether to need to program management closed word");
    EXPECT_EQ(Dialogs_.Shown[1].Caption, Dialogs_.Shown[1].Text);
    // Without an OK no process may be ended.
    EXPECT_TRUE(Ended_.empty());
    EXPECT_FALSE(W().Converting());
    EXPECT_TRUE(Get("btnConvert").isEnabled());
    EXPECT_FALSE(std::filesystem::exists(Dir_.File("report.pdf")));

    // OK ends Word; with no office to open the document, the conversion then fails
    // in an error box and Convert comes back.
    Dialogs_.Shown.clear();
    // The only reply needed: the information box asks nothing, so this answers the question that
    // follows it.
    Dialogs_.Answers = {true};
    Click("btnConvert");
    EXPECT_EQ(Ended_, std::vector<std::string>{"winword.exe"});
    // The conversion outlasts the click, so its error box and the state of Convert can be checked
    // only after it has ended.
    WaitUntil([&] { return !W().Converting(); });
    EXPECT_TRUE(Get("btnConvert").isEnabled());
    // Counts error boxes alone, since the guard's two boxes are in Shown as well.
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_EQ(Dialogs_.Texts("error")[0], "No office is available to open documents");
}

TEST_F(WindowTest, TheQualitySliderWritesItsValueIntoTheGroupCaption) {
    // A moved slider also changes the wording of the caption, which at the start reads "Export PDF
    // Quality (100%) ".
    Get<QSlider>("TrackBar1").setValue(37);
    EXPECT_EQ(Get<QGroupBox>("GroupBox3").title(), "Export pictures PDF quality(37%)");
}

TEST_F(WindowTest, TheWebPagesOpenInTheBackgroundAndFailuresShowTheShellBox) {
    Click("tbHelp");
    WaitUntil([&] {
        // The wait reads the list while the opener may be adding to it, hence the lock on each
        // look.
        const std::lock_guard Lock(OpenedMutex_);
        return Opened_.size() == 1;
    });
    EXPECT_EQ(Opened_[0], "https://vellora.example/help|");

    // Set before the click, because the opener reads it when called. 2 is the code for a file not
    // found, which the box then names.
    ShellResult_ = 2;
    Click("tbMainPage");
    // Waits for the box and not for the record: the box depends on the opener's result, so by then
    // the second entry is in the list.
    WaitUntil([&] { return !Dialogs_.Texts("error").empty(); });
    EXPECT_EQ(Opened_[1], "https://vellora.example|");
    // The mark at the end is a full-width one; a plain "!" would not match.
    EXPECT_EQ(Dialogs_.Shown.back().Text, "ERROR_FILE_NOT_FOUND！");
    EXPECT_EQ(Dialogs_.Shown.back().Caption, "Open File https://vellora.example");
}

// "open after the conversion" opens the finished PDF with the same desktop opener as
// the web pages, and only when it is checked.
TEST_F(WindowTest, AFinishedPdfOpensThroughTheWindowsOpenerWhenAsked) {
    const std::string Photo = Dir_.File("photo.jpg");
    // A real JPEG, because this conversion has to succeed; a file from Touch would not decode.
    fixtures::WriteJpeg(Photo, 30, 20, fixtures::Solid({0, 0, 200}));
    Click("tbPICTOPDF");
    // Unchecked first, then checked, each with its own target, so no question about replacing a
    // file comes up and the record tells which of the two was opened.
    for (const bool Open : {false, true}) {
        SCOPED_TRACE(Open);
        const std::string Pdf = Dir_.File(Open ? "opened.pdf" : "closed.pdf");
        Get<QCheckBox>("ckbopen").setChecked(Open);
        Get<QLineEdit>("edtpic").setText(QString::fromStdString(Photo));
        Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));
        Click("btnConvert");
        WaitUntil([&] { return !W().Converting(); });
        ASSERT_TRUE(std::filesystem::exists(Pdf));
    }
    // The list is read with no further wait, so the opener must have been called by the time
    // Converting() turns false. One entry for two conversions shows that the unchecked one opened
    // nothing.
    const std::lock_guard Lock(OpenedMutex_);
    EXPECT_EQ(Opened_, std::vector<std::string>{Dir_.File("opened.pdf") + "|open"});
}

TEST_F(WindowTest, TheAboutBoxIsMadeForEachShowingAndFreedAfter) {
    int Shown = 0;
    QString Text;
    for (int Round = 0; Round < 2; ++Round) {
        // Queued before the click, because the box is modal and the click returns only once it is
        // closed. The timer fires inside the box's own event loop, reads the text and closes it.
        QTimer::singleShot(0, [&] {
            QWidget* Box = QApplication::activeModalWidget();
            // Only the About box is read, counted and closed; the count checked at the end shows
            // that it came up in both rounds.
            if (Box && Box->objectName() == "FrmAboutBox") {
                ++Shown;
                if (const auto* Label = Box->findChild<QLabel*>("ProductName")) Text = Label->text();
                Box->close();
            }
        });
        Click("tbAbout");
        // Checked right after the click: the box must already be gone from the window's children,
        // not just hidden.
        EXPECT_EQ(W().findChildren<QWidget*>("FrmAboutBox").size(), 0);
    }
    EXPECT_EQ(Shown, 2);
    // The box names the licence the program is passed on under.
    EXPECT_TRUE(Text.contains("GNU General Public License")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("GPL-3.0-or-later")) << Text.toStdString();
}

TEST_F(WindowTest, AFileNamedOrDroppedGoesOntoThePageOfItsKind) {
    // No two rows in a row share a page, so each file has to switch it. "photo.HEIC" shows that
    // the case of the extension does not matter.
    const struct {
        const char *Name, *SourceEdit, *TargetEdit;
        int Page;
    } Cases[] = {{"talk.pptx", "edtpptFilename", "edtpptpdf", 2},
                 {"photo.HEIC", "edtpic", "edtpicpdf", 3},
                 {"letter.odt", "edtdocFilename", "edtpdffileName", 1},
                 {"deck.ppt", "edtpptFilename", "edtpptpdf", 2}};
    for (const auto& C : Cases) {
        const std::string Path = Touch(C.Name);
        W().OpenSourceFile(QString::fromStdString(Path));
        EXPECT_EQ(Get<QTabWidget>("PageControl1").currentIndex(), C.Page) << C.Name;
        EXPECT_EQ(Get("GBRight").parentWidget(), Get<QTabWidget>("PageControl1").currentWidget());
        EXPECT_EQ(Get<QLineEdit>(C.SourceEdit).text().toStdString(), Path);
        // The expected target is the path cut at its last dot plus ".pdf": letter.odt gives
        // letter.pdf.
        EXPECT_EQ(Get<QLineEdit>(C.TargetEdit).text().toStdString(), Path.substr(0, Path.find_last_of('.')) + ".pdf");
    }
    EXPECT_TRUE(Dialogs_.Texts("error").empty());

    // Dropped on the window, as from a file manager.
    const std::string Photo = Touch("dropped.jpg");
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Photo))});
    // A drop is offered first and delivered only if the window accepts the offer, so both events
    // are sent in that order. sendEvent handles each before it returns, so Data can live on the
    // stack.
    QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W(), &Enter);
    EXPECT_TRUE(Enter.isAccepted());
    QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W(), &Drop);
    // The last file above left page 2 showing, so page 3 can only come from the drop.
    EXPECT_EQ(Get<QTabWidget>("PageControl1").currentIndex(), 3);
    EXPECT_EQ(Get<QLineEdit>("edtpic").text().toStdString(), Photo);

    // A kind that belongs to no page brings one error box that names the file.
    W().OpenSourceFile(QString::fromStdString(Touch("notes.txt")));
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_TRUE(Dialogs_.Texts("error")[0].contains("notes.txt"));
}

} // namespace
} // namespace vellora::test
