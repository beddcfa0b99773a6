// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file through real restarts of the window: every saved control comes
// back, the slider does not, and damaged files keep what was read before the fault.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/SettingsFile.h"
#include "platform/ocr/TextRecognition.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

// Gives each test its own folder, scripted dialogs and a window that can be started, stopped and
// started again. Services_ and Dialogs_ outlive the restarts, so only the settings file carries
// control values from one window to the next, while the dialogs shown add up over all starts. A
// typical test sets controls, calls Stop to save, perhaps changes the file, then calls Start and
// looks at what came back.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        // The folders in this path do not exist at first. Saving makes them; a test that writes
        // the file before any window has saved must create them itself.
        Services_.SettingsFile = Dir_.File("config/vellora/dazo.set");
    }
    // Makes and shows the window, which reads the settings file.
    void Start() {
        // The new windows are built before the assignment destroys the old ones, so App_ has to be
        // emptied first, by Stop or reset. Otherwise two windows would be alive at once and the
        // older one would go without being closed.
        App_ = std::make_unique<AppWindows>(Dialogs_, Services_);
        App_->Window->show();
    }
    // Closes the window, which writes the file, and destroys both forms.
    void Stop() {
        App_->Window->close();
        App_.reset();
    }
    template <class T = QWidget>
    T& Main(const char* Name) {
        // Searches the main window only. The watermark dialog has controls of its own with the
        // same names, RadioGroup1 for one, so the two forms need separate lookups. The reference
        // is good until App_ is reset.
        return Find<T>(*App_->Window, Name);
    }
    template <class T = QWidget>
    T& Mark(const char* Name) {
        return Find<T>(*App_->WaterMark, Name);
    }

    TempDir Dir_;
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    // Declared last and so destroyed first: a window still open when a test ends goes before the
    // dialogs, services and folder it was made with.
    std::unique_ptr<AppWindows> App_;
};

// Nearly every value set here differs from the one the window starts with, so a control that was
// not restored would show. The exception, edtpdffileName, checks that an empty text comes back
// empty.
TEST_F(SettingsWindowTest, EverySavedControlComesBackAfterARestartButTheSlider) {
    Start();
    Main<QLineEdit>("edtdocFilename").setText("/docs/a,b,c.doc");
    Main<QLineEdit>("edtpdffileName").setText("");
    Main<TRadioGroup>("RadioGroup1").SetItemIndex(0);
    Main<QCheckBox>("ckbopen").setChecked(false);
    Main<QCheckBox>("ckbtextlayer").setChecked(false);
    Main<QCheckBox>("ckblinks").setChecked(false);
    Main<TRadioGroup>("rgpages").SetItemIndex(1);
    Main<QCheckBox>("ckbpdfa").setChecked(true);
    Main<QLineEdit>("edtpptFilename").setText("/talks/deck.ppt");
    Main<QLineEdit>("edtpptpdf").setText("/talks/deck.pdf");
    Main<QComboBox>("cbpptnum").setCurrentIndex(4);
    Main<QCheckBox>("ckbhiddenslides").setChecked(true);
    Main<QLineEdit>("edtpic").setText("/pics/水印 photo.jpg");
    Main<QLineEdit>("edtpicpdf").setText("/pics/photo.pdf");
    Main<TRadioGroup>("rgpage").SetItemIndex(2);
    // The slider has no record in the file, so the second window shows 100 and not 37.
    Main<QSlider>("TrackBar1").setValue(37);
    Mark<QLineEdit>("edtText").setText("CONFIDENTIAL, do not copy");
    Mark<TRadioGroup>("RadioGroup1").SetItemIndex(2);
    Mark<QSpinBox>("Seoffset").setValue(-50);
    Mark<QSpinBox>("SeAngle").setValue(45);
    // The button opens the font dialog, which the script answers with this choice, so it has to be
    // set before the click.
    Dialogs_.Font = ChosenFont{QFont("DejaVu Serif", 20, QFont::Bold, true), QColor(200, 0, 0)};
    Mark<QPushButton>("BitBtn1").click();
    Stop();

    Start();
    EXPECT_TRUE(Dialogs_.Texts("error").empty());
    EXPECT_EQ(Main<QLineEdit>("edtdocFilename").text(), "/docs/a,b,c.doc");
    EXPECT_EQ(Main<QLineEdit>("edtpdffileName").text(), "");
    EXPECT_EQ(Main<TRadioGroup>("RadioGroup1").ItemIndex(), 0);
    EXPECT_EQ(App_->Window->WordMethod(), 0); // restoring the group sets the method
    EXPECT_FALSE(Main<QCheckBox>("ckbopen").isChecked());
    EXPECT_FALSE(Main<QCheckBox>("ckbtextlayer").isChecked());
    EXPECT_FALSE(Main<QCheckBox>("ckblinks").isChecked());
    EXPECT_EQ(Main<TRadioGroup>("rgpages").ItemIndex(), 1);
    EXPECT_TRUE(Main<QCheckBox>("ckbpdfa").isChecked());
    EXPECT_EQ(Main<QLineEdit>("edtpptFilename").text(), "/talks/deck.ppt");
    EXPECT_EQ(Main<QLineEdit>("edtpptpdf").text(), "/talks/deck.pdf");
    EXPECT_EQ(Main<QComboBox>("cbpptnum").currentText(), "6");
    // The saved record carries the items as well as the index. Reading it must replace the list:
    // adding to the six items already there would make twelve.
    EXPECT_EQ(Main<QComboBox>("cbpptnum").count(), 6);
    EXPECT_TRUE(Main<QCheckBox>("ckbhiddenslides").isChecked());
    EXPECT_EQ(Main<QLineEdit>("edtpic").text(), "/pics/水印 photo.jpg");
    EXPECT_EQ(Main<QLineEdit>("edtpicpdf").text(), "/pics/photo.pdf");
    EXPECT_EQ(Main<TRadioGroup>("rgpage").ItemIndex(), 2);
    EXPECT_EQ(Main<QSlider>("TrackBar1").value(), 100);
    EXPECT_EQ(Mark<QLineEdit>("edtText").text(), "CONFIDENTIAL, do not copy");
    EXPECT_EQ(Mark<TRadioGroup>("RadioGroup1").ItemIndex(), 2);
    EXPECT_EQ(Mark<QSpinBox>("Seoffset").value(), -50);
    EXPECT_EQ(Mark<QSpinBox>("SeAngle").value(), 45);
    const QFont Font = Mark<QPushButton>("BitBtn1").font();
    EXPECT_EQ(Font.family(), "DejaVu Serif");
    // The file keeps the font's height in pixels, not points, so the size passes through a
    // conversion in each direction and has to come out as the same whole number.
    EXPECT_EQ(Font.pointSize(), 20);
    EXPECT_TRUE(Font.bold());
    EXPECT_TRUE(Font.italic());
    // What the conversions read is the restored state.
    const WatermarkControls Stamp = App_->WaterMark->Source()();
    EXPECT_EQ(Stamp.Text, "CONFIDENTIAL, do not copy");
    EXPECT_EQ(Stamp.PositionIndex, 2);
    EXPECT_EQ(Stamp.Offset, -50);
    EXPECT_EQ(Stamp.Angle, 45);
    EXPECT_EQ(Stamp.Font.Name, "DejaVu Serif");
    // Red is the lowest byte of the colour number, so QColor(200, 0, 0) becomes 200.
    EXPECT_EQ(Stamp.Font.Color, 200u);
}

// With no file named in the services, the window has to find the path itself. XDG_CONFIG_HOME must
// be set when this runs, as a std::string cannot be made from a null pointer.
TEST_F(SettingsWindowTest, TheFileLivesInTheUsersConfigFolder) {
    Services_.SettingsFile.clear();
    const std::string Expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/vellora/dazo.set";
    // Removed beforehand so that the file found later is the one this window wrote, and again at
    // the end because it lies outside the test's own folder.
    std::filesystem::remove(Expected);
    Start();
    Stop();
    EXPECT_EQ(GetSettingsFileName(), Expected);
    EXPECT_TRUE(std::filesystem::is_regular_file(Expected));
    std::filesystem::remove(Expected);
}

// The file as the window writes it for its state at start (the computer name put
// into edtUser replaced by a known one), built here record by record.
std::string Encoded(const std::string& Text) {
    // The key and the digits are spelled out again here instead of calling EncodeRecordText, so a
    // mistake in the program's encoder cannot appear on both sides of the comparison.
    const unsigned char Key[8] = {0x56, 0x65, 0x6C, 0x6C, 0x6F, 0x72, 0x61, 0x32};
    static const char Hex[] = "0123456789ABCDEF";
    std::string Digits;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // Kept unsigned, since a UTF-8 byte of 0x80 or more would be negative as a signed char and
        // the shift below would give an index outside Hex.
        const unsigned char B = static_cast<unsigned char>(Text[I]) ^ Key[I % 8];
        Digits += Hex[B >> 4];
        Digits += Hex[B & 15];
    }
    // The braces make a string of these two characters, the length with its low byte first;
    // parentheses would mean a count and a fill character. "HOST" has 8 digits, so it starts with
    // the bytes 8 and 0.
    return std::string{static_cast<char>(Digits.size() & 0xFF), static_cast<char>(Digits.size() >> 8)} + Digits;
}

TEST_F(SettingsWindowTest, TheBytesOfTheFileForKnownValuesAreExactlyThese) {
    Start();
    Main<QLineEdit>("edtUser").setText("HOST");
    Main<QLineEdit>("edtpic").setText("p,q");
    // The two forms' widths, which the fonts decide.
    const std::string Width = "Frmwordtopdf,Width," + std::to_string(App_->Window->width());
    const std::string MarkWidth = "FrmSetWaterMark,Width," + std::to_string(App_->WaterMark->width());
    Stop();
    std::string Expected;
    // The languages' field starts with the locale's language.
    const std::string Languages = "edtocrlang,Text," + DefaultRecognitionLanguages();
    // Each form is a line of stars, its name, its control lines, a line of dashes, its fonts as
    // name and font record, and dashes again. The main window has no fonts, so its two lines of
    // dashes touch. The order of the controls is part of the format checked here.
    for (const std::string& Record :
         std::initializer_list<std::string>{"****************************",
                                            "Frmwordtopdf",
                                            "edtdocFilename,Text,",
                                            "edtpdffileName,Text,",
                                            "RadioGroup1,itemindex,1",
                                            "edtUser,Text,HOST",
                                            "ckbopen,checked,True",
                                            "ckbtextlayer,checked,True",
                                            "ckblinks,checked,True",
                                            "rgpages,itemindex,0",
                                            "ckbpdfa,checked,False",
                                            "edtpptFilename,Text,",
                                            "edtpptpdf,Text,",
                                            "cbpptnum,items,0^1<Br>2<Br>3<Br>4<Br>6<Br>9<Br>",
                                            "ckbhiddenslides,checked,False",
                                            "edtpic,Text,p,q",
                                            "edtpicpdf,Text,",
                                            "rgpage,itemindex,0",
                                            "ckbocr,checked,False",
                                            Languages,
                                            Width,
                                            "------------------",
                                            "------------------",
                                            "****************************",
                                            "FrmSetWaterMark",
                                            "edtText,Text,",
                                            "RadioGroup1,itemindex,1",
                                            "Seoffset,Value,0",
                                            "SeAngle,Value,0",
                                            MarkWidth,
                                            "------------------",
                                            "BitBtn1"})
        Expected += Encoded(Record);
    // BitBtn1's font: Arial, 8 points (11 pixels), normal weight, window-text colour.
    Expected += std::string("\x3C\0\0\0\x08\0\0\x80", 8);
    // The height is -11, and the weight 0x190 is 400.
    Expected += std::string("\xF5\xFF\xFF\xFF\0\0\0\0\0\0\0\0\0\0\0\0\x90\x01\0\0", 20);
    Expected += std::string("\0\0\0\x01\0\0\0\0", 8);
    Expected += std::string("Arial") + std::string(27, '\0');
    // The dashes close the dialog's fonts and the bars close the whole document.
    Expected += Encoded("------------------") + Encoded("|||||||||||||||||||||");
    EXPECT_EQ(ReadFile(Services_.SettingsFile), Expected);
}

TEST_F(SettingsWindowTest, ATruncatedFileShowsTheErrorAndKeepsWhatWasRestored) {
    Start();
    Main<QLineEdit>("edtdocFilename").setText("/first.doc");
    Main<QLineEdit>("edtpic").setText("/late.jpg");
    Mark<QLineEdit>("edtText").setText("MARK");
    Stop();
    const std::string Whole = ReadFile(Services_.SettingsFile);
    // Cut inside edtpic's record: edtdocFilename was read, edtpic and after were not.
    const std::string Marker = Encoded("edtpic,Text,/late.jpg");
    const auto At = Whole.find(Marker);
    ASSERT_NE(At, std::string::npos);
    // Keeps the two length bytes and 7 digits. The record announces 42 digits for its 21
    // characters, so the reader runs out of data inside it.
    WriteFile(Services_.SettingsFile, Whole.substr(0, At + 9));

    Start();
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_EQ(Dialogs_.Texts("error")[0].toStdString(), "The settings file " + Services_.SettingsFile +
                                                            " was not read to the end: it ends in the middle of a "
                                                            "record.");
    EXPECT_EQ(Main<QLineEdit>("edtdocFilename").text(), "/first.doc");
    EXPECT_EQ(Main<QLineEdit>("edtpic").text(), "");
    // The dialog's records come after the main window's in the file, so the cut takes them away as
    // well.
    EXPECT_EQ(Mark<QLineEdit>("edtText").text(), "");
}

// Reading ends at the first form name that is not found, without an error box, so the valid main
// window record behind it is not applied either.
TEST_F(SettingsWindowTest, AFileNamingAMissingFormRestoresNothingAndSaysNothing) {
    TOrvWriteStream Out;
    WriteSettingsDocument(Out, {{"FrmGone", {{"edtText", "Text", "ghost"}}, {}},
                                {"Frmwordtopdf", {{"edtpic", "Text", "/never.jpg"}}, {}}});
    std::filesystem::create_directories(Dir_.File("config/vellora"));
    WriteFile(Services_.SettingsFile, Out.Bytes());
    Start();
    EXPECT_TRUE(Dialogs_.Shown.empty());
    EXPECT_EQ(Main<QLineEdit>("edtpic").text(), "");
    EXPECT_EQ(Mark<QLineEdit>("edtText").text(), "");
}

// The window's width is kept; a file written before it was (no width line) opens the
// window at its designed width, and a width out of its limits (the designed width and
// the screen's) is brought into them.
TEST_F(SettingsWindowTest, TheWindowsWidthComesBackWithinItsLimits) {
    Start();
    const QSize Designed = App_->Window->size();
    // On a screen narrower than the design, the designed width is the upper limit as well as the
    // lower.
    const int Widest = std::max(Designed.width(), App_->Window->screen()->availableGeometry().width());
    const int Grown = 150;
    // The screen needs room for the growth; otherwise the width would be limited on the way back
    // and the comparison below would fail for a reason of its own.
    ASSERT_LT(Designed.width() + Grown, Widest);
    App_->Window->resize(Designed.width() + Grown, Designed.height());
    Stop();
    Start();
    EXPECT_EQ(App_->Window->size(), QSize(Designed.width() + Grown, Designed.height()));
    Stop();

    const struct {
        const char* Value;
        int Expected; // relative to the designed width
    } Cases[] = {{nullptr, 0}, {"10", 0}, {"-5", 0}, {"100000", Widest - Designed.width()}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value ? C.Value : "no width line");
        // This line comes back in every case, which shows that the file was read and that an
        // unchanged width is not just a file passed over.
        std::vector<ControlLine> Lines = {{"edtpic", "Text", "/old.jpg"}};
        // The width is stored as a control line in which the form's own name stands for the
        // control.
        if (C.Value) Lines.push_back({"Frmwordtopdf", "Width", C.Value});
        TOrvWriteStream Out;
        WriteSettingsDocument(Out, {{"Frmwordtopdf", Lines, {}}});
        WriteFile(Services_.SettingsFile, Out.Bytes());
        Start();
        EXPECT_TRUE(Dialogs_.Shown.empty());
        EXPECT_EQ(Main<QLineEdit>("edtpic").text(), "/old.jpg");
        EXPECT_EQ(App_->Window->size(), QSize(Designed.width() + C.Expected, Designed.height()));
        // Closing saves the corrected width over the test's file, so each round writes its file
        // anew.
        Stop();
    }
    // A width that is no number is a damaged file, reported as any other value.
    TOrvWriteStream Out;
    WriteSettingsDocument(Out, {{"Frmwordtopdf", {{"Frmwordtopdf", "Width", "wide"}}, {}}});
    WriteFile(Services_.SettingsFile, Out.Bytes());
    Start();
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_TRUE(Dialogs_.Texts("error")[0].contains("\"wide\" is not a whole number"))
        << Dialogs_.Texts("error")[0].toStdString();
    EXPECT_EQ(App_->Window->size(), Designed);
}

// Lines are applied as they are read: "kept" is in place before the angle fails, and the offset
// after it stays at 0 instead of 7. What was already applied is not undone.
TEST_F(SettingsWindowTest, AValueItsControlCannotTakeStopsTheReadingWithAnErrorBox) {
    TOrvWriteStream Out;
    WriteSettingsDocument(Out, {{"FrmSetWaterMark",
                                 {{"edtText", "Text", "kept"},
                                  {"SeAngle", "Value", "ninety"},
                                  {"Seoffset", "Value", "7"},
                                  {"NoSuchControl", "Text", "ignored"}},
                                 {}}});
    std::filesystem::create_directories(Dir_.File("config/vellora"));
    WriteFile(Services_.SettingsFile, Out.Bytes());
    Start();
    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    EXPECT_TRUE(Dialogs_.Texts("error")[0].contains("\"ninety\" is not a whole number"));
    EXPECT_EQ(Mark<QLineEdit>("edtText").text(), "kept");
    EXPECT_EQ(Mark<QSpinBox>("Seoffset").value(), 0);
}

TEST_F(SettingsWindowTest, AFailedSaveLeavesThePreviousFileAsItWas) {
    Start();
    Main<QLineEdit>("edtpic").setText("/saved.jpg");
    Stop();
    const std::string Previous = ReadFile(Services_.SettingsFile);
    Start();
    Main<QLineEdit>("edtpic").setText("/lost.jpg");
    // A file size limit makes writing fail part way, as a full disk would (for root too).
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    ::getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Small = Old;
    // Only the soft limit is lowered, so it can be raised again without privileges. 100 bytes is
    // less than the file needs: its first two records alone take 58 and 26.
    Small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &Small);
    // Closed here without Stop, so that the limit covers the save and little else. It holds for
    // the whole process and would make other large writes fail too.
    App_->Window->close();
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    App_.reset();

    ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
    // Only the start is compared, since the reason after the colon is not fixed here.
    EXPECT_TRUE(Dialogs_.Texts("error")[0].startsWith(
        QString::fromStdString("The settings could not be saved to " + Services_.SettingsFile + ": ")))
        << Dialogs_.Texts("error")[0].toStdString();
    EXPECT_EQ(ReadFile(Services_.SettingsFile), Previous);
    // Nothing half-written is left beside it.
    int Files = 0;
    for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir_.File("config/vellora"))) ++Files;
    // The one file is the previous settings file; a partly written copy left in the folder would
    // make it two.
    EXPECT_EQ(Files, 1);
}

// Whatever stands where the settings file belongs and is not one (a pipe, which an
// open for reading would wait on for ever, a folder, something far too large): the
// error box says the settings are damaged, and the window starts all the same.
TEST_F(SettingsWindowTest, SomethingOtherThanASettingsFileIsReportedDamagedAndTheWindowStarts) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
        const char* Why;
    };
    const Case Cases[] = {
        {"a pipe", [](const std::string& P) { ASSERT_EQ(::mkfifo(P.c_str(), 0600), 0); },
         "it is a pipe, a device or a socket, not a file"},
        {"a folder", [](const std::string& P) { std::filesystem::create_directory(P); }, "it is a folder"},
        {"a huge file",
         [](const std::string& P) {
             WriteFile(P, "");
             // 17 << 20 is 17 MiB.
             std::filesystem::resize_file(P, 17 << 20); // sparse: no disk is used
         },
         "it is far larger than any settings file"},
    };
    std::filesystem::create_directories(Dir_.File("config/vellora"));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The round before may have left a folder here, or something else that is no plain file.
        // Where nothing exists yet, remove_all does nothing and reports no error.
        std::filesystem::remove_all(Services_.SettingsFile);
        C.Make(Services_.SettingsFile);
        // The dialogs outlive the windows, so without this the second round would count two
        // errors.
        Dialogs_.Shown.clear();
        Start();
        EXPECT_TRUE(App_->Window->isVisible());
        ASSERT_EQ(Dialogs_.Texts("error").size(), 1u);
        EXPECT_EQ(Dialogs_.Texts("error")[0].toStdString(), "The settings file " + Services_.SettingsFile +
                                                                " is damaged (" + C.Why +
                                                                "); the window starts with its usual settings");
        // Destroyed without being closed first, so the round does not go through the save at close
        // while a pipe or a folder stands at the path.
        App_.reset();
    }
}

} // namespace
} // namespace vellora::test
