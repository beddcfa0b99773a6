// SPDX-License-Identifier: GPL-3.0-or-later
// Pressing Convert: the conversion runs on the worker while the window stays
// responsive, Convert is disabled until it ends whichever way, progress comes back
// as the status bar's texts, and the watermark read for each stamp is the dialog's
// latest.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "app/StatusProgress.h"
#include "support/GatedOffice.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int Paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting a paint does not stop it.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// Builds a fresh window for each test on a temporary folder, scripted dialogs and an office held
// by a gate. Tests press the real controls, then run the event loop until Converting() is false.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services_.SettingsFile = Dir_.File("dazo.set");
        // Both process hooks just answer false, so the tests do not depend on what else runs on
        // the machine.
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        // The office is given the fixture's own gate through a shared pointer, so Release()
        // reaches it from the test. The 3 is the slide count behind the six progress steps in the
        // last test.
        Services_.MakeOffice = [G = Gate_] { return std::make_unique<GatedOffice>(G, 3, 1); };
        // AppWindows takes the services by value, so a test that changes Services_ later must
        // build the windows again for the change to count.
        App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
        W().show();
        Find<QCheckBox>(W(), "ckbopen").setChecked(false);
        connect();
    }
    // A test that stopped early may leave the worker held at the gate, so the gate opens before
    // the window is destroyed.
    void TearDown() override {
        Release();
        App_.reset();
    }

    // No receiver object is given, so the lambda runs in the thread that emits the signal. A
    // window built later in a test is not connected until this is called again.
    void connect() {
        QObject::connect(&W().Progress(), &TStatusProgress::PercentShown,
                         [this](const QString& T) { Percents_.push_back(T); });
    }
    TFrmwordtopdf& W() { return *App_->Window; }
    template <class T = QWidget>
    T& Get(const char* Name) {
        return Find<T>(W(), Name);
    }
    // Open is set under the mutex, so a waiter that checks it under the same lock cannot miss the
    // wake-up. Calling this twice does no harm: TearDown does so after a test that has already
    // released the gate.
    void Release() {
        const std::lock_guard Lock(Gate_->Mutex);
        Gate_->Open = true;
        Gate_->Changed.notify_all();
    }
    // Waits through the event loop rather than on the condition variable, so the GUI thread keeps
    // handling events. The lock is held only for each look at the counter.
    void WaitForTheGate() {
        WaitUntil([this] {
            const std::lock_guard Lock(Gate_->Mutex);
            return Gate_->Exporting > 0;
        });
    }
    // Each call overwrites the same text.txt. A failing pdftotext is recorded but does not stop
    // the test, so the text returned then proves nothing.
    std::string PdfText(const std::string& Pdf) {
        const std::string Out = Dir_.File("text.txt");
        EXPECT_EQ(RunProgram({"pdftotext", Pdf, Out}), 0);
        return ReadFile(Out);
    }

    TempDir Dir_;
    // Declared before App_, since the windows hold a reference to these dialogs and must be
    // destroyed first.
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    std::shared_ptr<GatedOffice::Gate> Gate_ = std::make_shared<GatedOffice::Gate>();
    std::unique_ptr<AppWindows> App_;
    std::vector<QString> Percents_;
};

TEST_F(ConvertTest, APictureIsConvertedEndToEndByPressingConvert) {
    const std::string Photo = Dir_.File("photo.jpg");
    fixtures::WriteJpeg(Photo, 120, 80, fixtures::TopBottom({200, 0, 0}, {0, 0, 200}));
    const std::string Pdf = Dir_.File("photo.pdf");
    Get<QAbstractButton>("tbPICTOPDF").click();
    Get<QLineEdit>("edtpic").setText(QString::fromStdString(Photo));
    Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));

    Get<QPushButton>("btnConvert").click();
    // click() runs the connected handler before it returns, so the busy state is checked here with
    // no turn of the event loop in between.
    EXPECT_TRUE(W().Converting());
    EXPECT_FALSE(Get("btnConvert").isEnabled());
    WaitUntil([&] { return !W().Converting(); });

    EXPECT_TRUE(Get("btnConvert").isEnabled());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
    ASSERT_TRUE(std::filesystem::exists(Pdf));
    EXPECT_EQ(QpdfProblems(Dir_, Pdf), "");
    // The name is appended without a separator, so WorkFolder() has to end in a slash for this to
    // look inside the folder.
    EXPECT_FALSE(std::filesystem::exists(W().WorkFolder() + "photo.jpg"));
}

// Convert reads the page shown: its kind, its files and its own controls, here the
// picture page's paper (a wide picture turns the page to landscape).
TEST_F(ConvertTest, ThePictureConvertedTakesThePaperOfItsPage) {
    const std::string Photo = Dir_.File("wide.jpg");
    // 120 by 80 is wider than tall, so the sizes below put the long side first: A4's 297 mm is 297
    // / 25.4 * 72 = 841.9 points, which rounds to 842.
    fixtures::WriteJpeg(Photo, 120, 80, fixtures::Solid({0, 120, 0}));
    const struct {
        int Paper;
        const char* Size;
    } Cases[] = {{0, "842 x 595 pts (A4)"}, {1, "1190 x 842 pts (A3)"}, {2, "1684 x 1190 pts (A2)"}};
    Get<QAbstractButton>("tbPICTOPDF").click();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Paper);
        const std::string Pdf = Dir_.File("wide" + std::to_string(C.Paper) + ".pdf");
        Get<TRadioGroup>("rgpage").SetItemIndex(C.Paper);
        Get<QLineEdit>("edtpic").setText(QString::fromStdString(Photo));
        Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));
        Get<QPushButton>("btnConvert").click();
        WaitUntil([&] { return !W().Converting(); });
        ASSERT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
        const std::string Info = Dir_.File("info.txt");
        ASSERT_EQ(RunProgram({"pdfinfo", Pdf}, Info), 0);
        // The spaces are pdfinfo's own column layout, and the closing newline makes the whole line
        // match, not just its beginning.
        EXPECT_NE(ReadFile(Info).find(std::string("Page size:       ") + C.Size + "\n"), std::string::npos)
            << ReadFile(Info);
    }
}

TEST_F(ConvertTest, ThePdfACheckBoxMakesAnArchiveFile) {
    const std::string Photo = Dir_.File("photo.jpg");
    fixtures::WriteJpeg(Photo, 120, 80, fixtures::Solid({0, 120, 0}));
    Get<QAbstractButton>("tbPICTOPDF").click();
    // The ticked round comes first, so the second also shows that clearing the box takes effect in
    // the same window.
    for (const bool Checked : {true, false}) {
        SCOPED_TRACE(Checked);
        const std::string Pdf = Dir_.File(Checked ? "archive.pdf" : "plain.pdf");
        Get<QCheckBox>("ckbpdfa").setChecked(Checked);
        Get<QLineEdit>("edtpic").setText(QString::fromStdString(Photo));
        Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));
        Get<QPushButton>("btnConvert").click();
        WaitUntil([&] { return !W().Converting(); });
        const std::string Bytes = ReadFile(Pdf);
        // Comparing with Checked tests presence in one round and absence in the other. The search
        // is over raw bytes, so it relies on both markers being stored uncompressed.
        EXPECT_EQ(Bytes.find("<pdfaid:part>2</pdfaid:part>") != std::string::npos, Checked);
        // PDF/A-2 keeps the GTS_PDFA1 name for its output intent, so this agrees with part 2
        // above.
        EXPECT_EQ(Bytes.find("/S /GTS_PDFA1") != std::string::npos, Checked);
    }
}

// The picture page's "Recognise text" puts the picture's words in the PDF, in the
// languages of its field; cleared, the page is the picture alone.
TEST_F(ConvertTest, RecogniseTextMakesThePicturesWordsSearchable) {
    const std::string Photo = Dir_.File("note.png");
    // ImageMagick draws the words large, in black on white, so that recognition has an easy page.
    // The test needs that program and this exact font file.
    ASSERT_EQ(RunProgram({"convert", "-size", "1400x500", "xc:white", "-font",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", "56", "-fill", "black",
                          "-annotate", "+60+200", "Meeting moved to Thursday", Photo}),
              0);
    Get<QAbstractButton>("tbPICTOPDF").click();
    // The box starts cleared, and the language field follows it.
    EXPECT_FALSE(Get<QLineEdit>("edtocrlang").isEnabled());
    for (const bool Checked : {true, false}) {
        SCOPED_TRACE(Checked);
        const std::string Pdf = Dir_.File(Checked ? "read.pdf" : "plain.pdf");
        Get<QCheckBox>("ckbocr").setChecked(Checked);
        EXPECT_EQ(Get<QLineEdit>("edtocrlang").isEnabled(), Checked);
        // setText also works on a disabled field, so both rounds hold the same language and only
        // the box differs.
        Get<QLineEdit>("edtocrlang").setText("eng");
        Get<QLineEdit>("edtpic").setText(QString::fromStdString(Photo));
        Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));
        Get<QPushButton>("btnConvert").click();
        WaitUntil([&] { return !W().Converting(); });
        ASSERT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
        const std::string Text = Dir_.File("text.txt");
        ASSERT_EQ(RunProgram({"pdftotext", Pdf, Text}), 0);
        EXPECT_EQ(ReadFile(Text).find("Meeting moved to Thursday") != std::string::npos, Checked) << ReadFile(Text);
    }
}

TEST_F(ConvertTest, AFailedConversionShowsItsErrorAndGivesConvertBack) {
    const std::string NotAPicture = Dir_.File("notes.jpg");
    // The name says JPEG but the content is plain text, so the conversion fails on what is in the
    // file, not on a missing one.
    WriteFile(NotAPicture, "just some text, not a picture");
    const std::string Pdf = Dir_.File("notes.pdf");
    Get<QAbstractButton>("tbPICTOPDF").click();
    Get<QLineEdit>("edtpic").setText(QString::fromStdString(NotAPicture));
    Get<QLineEdit>("edtpicpdf").setText(QString::fromStdString(Pdf));
    // The second round shows that a failure leaves the window able to convert again. Shown is
    // cleared each time so that the count of one error is per round.
    for (int Round = 0; Round < 2; ++Round) {
        Dialogs_.Shown.clear();
        Get<QPushButton>("btnConvert").click();
        EXPECT_FALSE(Get("btnConvert").isEnabled());
        WaitUntil([&] { return !W().Converting(); });
        EXPECT_TRUE(Get("btnConvert").isEnabled());
        // ASSERT, not EXPECT, because the next line indexes the first error.
        ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
        EXPECT_TRUE(Dialogs_.Texts("error")[0].contains("notes.jpg")) << Dialogs_.Texts("error")[0].toStdString();
        EXPECT_FALSE(std::filesystem::exists(Pdf));
    }
}

// An installation without its office module: converting a document gives the
// module's own sentence, not that there is no office, and writes nothing.
TEST_F(ConvertTest, AnOfficeThatCannotBeMadeIsReportedInItsOwnSentence) {
    // The old window goes first: assigning over it would build the second while the first still
    // lived.
    App_.reset();
    const std::string Says =
        "The converter's module /x/libvellora-office.so cannot be loaded; reinstall the converter.";
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    Services_.MakeOffice = [Says]() -> std::unique_ptr<IOfficeBridge> { throw OfficeError(Says); };
    App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
    W().show();
    Find<QCheckBox>(W(), "ckbopen").setChecked(false);
    const std::string Doc = Dir_.File("letter.doc");
    WriteFile(Doc, "any");
    const std::string Pdf = Dir_.File("letter.pdf");
    Get<QAbstractButton>("tbWordToPDF").click();
    Get<QLineEdit>("edtdocFilename").setText(QString::fromStdString(Doc));
    Get<QLineEdit>("edtpdffileName").setText(QString::fromStdString(Pdf));
    Get<QPushButton>("btnConvert").click();
    WaitUntil([&] { return !W().Converting(); });
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    // Compared whole, so a prefix or a general message put in place of the exception's sentence
    // fails the test.
    EXPECT_EQ(Dialogs_.Texts("error")[0].toStdString(), Says);
    EXPECT_FALSE(std::filesystem::exists(Pdf));
    EXPECT_TRUE(Get("btnConvert").isEnabled());
}

TEST_F(ConvertTest, ProgressFromAnotherThreadShowsThePercentOfEachStep) {
    std::thread Worker([this] {
        IProgress& P = W().Progress();
        P.ProgressStart(3);
        for (int I = 0; I < 3; ++I) P.ProgressStep(1);
        P.ProgressStart(0); // a document without pages: no step, no text
        P.ProgressEnd();
    });
    // After the join every call has been made, so the empty list below shows that the texts wait
    // for the event loop.
    Worker.join();
    EXPECT_TRUE(Percents_.empty()); // queued, not shown off the GUI thread
    // Waits for the bar to go as well, because the second start and the end come after the third
    // text.
    WaitUntil([&] { return Percents_.size() == 3 && !W().Progress().Bar(); });
    // Percentages are cut, not rounded: 2 of 3 is 66.7 and shows as 66.
    EXPECT_EQ(Percents_, (std::vector<QString>{"完成:33%", "完成:66%", "完成:100%"}));
    // The second start has cleared the 100% here; the next test has a single start, and its text
    // outlives ProgressEnd.
    EXPECT_EQ(W().PanelText(1), "");
    EXPECT_EQ(W().findChildren<QProgressBar*>().size(), 0);
}

TEST_F(ConvertTest, TheBarLiesInTheStatusBarAndThePanelKeepsTheLastPercent) {
    // These calls come from the GUI thread and take effect at once, so this test checks after each
    // without running the event loop.
    IProgress& P = W().Progress();
    P.ProgressStart(4);
    ASSERT_NE(W().Progress().Bar(), nullptr);
    EXPECT_EQ(W().Progress().Bar()->parentWidget(), &Get("StatusPanel2"));
    EXPECT_EQ(W().Progress().Bar()->maximum(), 4);
    // 3 of 4 gives 75%; the next step would make 8 and is held at 4, giving 100%.
    P.ProgressStep(3);
    P.ProgressStep(5); // never past the maximum
    EXPECT_EQ(Percents_, (std::vector<QString>{"完成:75%", "完成:100%"}));
    P.ProgressEnd();
    EXPECT_EQ(W().Progress().Bar(), nullptr);
    EXPECT_EQ(W().PanelText(1), "完成:100%");
}

TEST_F(ConvertTest, TheWindowRepaintsAndTakesWatermarkChangesWhileALongConversionRuns) {
    const std::string Deck = Dir_.File("deck.ppt");
    WriteFile(Deck, "a stand-in presentation");
    const std::string Pdf = Dir_.File("deck.pdf");
    Get<QAbstractButton>("tbPPtTOPDF").click();
    Get<QLineEdit>("edtpptFilename").setText(QString::fromStdString(Deck));
    Get<QLineEdit>("edtpptpdf").setText(QString::fromStdString(Pdf));
    Find<QLineEdit>(*App_->WaterMark, "edtText").setText("EARLY");
    // Destroyed at the end of the test, before TearDown destroys the window; Qt drops a destroyed
    // filter by itself.
    PaintCounter Counter;
    W().installEventFilter(&Counter);

    Get<QPushButton>("btnConvert").click();
    // Without this wait the changes below could come before the worker has reached the office, and
    // the test would not show a conversion in progress.
    WaitForTheGate();
    // The worker is held inside the office: the window still paints and answers.
    EXPECT_TRUE(W().Converting());
    EXPECT_FALSE(Get("btnConvert").isEnabled());
    // Paints from showing the window or starting the conversion must not count, so the counter
    // restarts just before the update.
    Counter.Paints = 0;
    // update() only schedules a paint; the wait that follows lets the event loop deliver it.
    W().update();
    WaitUntil([&] { return Counter.Paints > 0; });
    Get<QPushButton>("btnConvert").click(); // disabled: no second conversion
    // Changed while the worker is still held; after Release() the stamp might already have been
    // read.
    Find<QLineEdit>(*App_->WaterMark, "edtText").setText("LATE STAMP");
    Release();
    WaitUntil([&] { return !W().Converting(); });

    EXPECT_TRUE(Get("btnConvert").isEnabled());
    EXPECT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
    EXPECT_EQ(QpdfProblems(Dir_, Pdf), "");
    const std::string Text = PdfText(Pdf);
    EXPECT_NE(Text.find("LATE STAMP"), std::string::npos) << Text;
    // Together with the check above this shows that the text is read when stamping, not copied
    // when Convert is pressed.
    EXPECT_EQ(Text.find("EARLY"), std::string::npos) << Text;
    // 3 slides: one step per export and one per placed slide.
    EXPECT_EQ(Percents_,
              (std::vector<QString>{"完成:16%", "完成:33%", "完成:50%", "完成:66%", "完成:83%", "完成:100%"}));
    // The list above has 3 + 3 = 6 steps, cut to whole percents: 1 of 6 is 16.7, shown as 16. A
    // second conversion would have added more texts.
    EXPECT_EQ(W().PanelText(1), "完成:100%");
}

} // namespace
} // namespace vellora::test
