// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the real office: started in the background when a document page
// is shown, a presentation converted with the watermark set in the dialog, and the
// office ended with the window. These take a few seconds each.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/RadioGroup.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

class OfficeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        Services_.MakeOffice = [Root = OfficeRoot_] {
            OfficeOptions Options;
            Options.RootFolder = Root;
            return MakeLibreOfficeBridge(Options);
        };
    }

    TempDir Dir_;
    const std::string OfficeRoot_ = Dir_.File("office");
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
};

TEST_F(OfficeWindowTest, APresentationIsConvertedWithTheWatermarkSetInTheDialog) {
    AppWindows App(Dialogs_, Services_);
    TFrmwordtopdf& W = *App.Window;
    W.show();
    // Shown on the Word page, the window starts its office before anything is converted.
    WaitUntil([&] { return ProcessesMentioning(OfficeRoot_) > 0; });

    Find<QAbstractButton>(W, "tbSetWaterMak").click();
    EXPECT_TRUE(App.WaterMark->isVisible());
    Find<QLineEdit>(*App.WaterMark, "edtText").setText("VELLORA MARK");
    Dialogs_.Font = ChosenFont{QFont("DejaVu Sans", 28), QColor(0, 0, 255)};
    Find<QPushButton>(*App.WaterMark, "BitBtn1").click();
    Find<QPushButton>(*App.WaterMark, "BitBtn3").click(); // Cancel only hides
    EXPECT_FALSE(App.WaterMark->isVisible());

    const std::string Pdf = Dir_.File("slides.pdf");
    Find<QAbstractButton>(W, "tbPPtTOPDF").click();
    Find<QLineEdit>(W, "edtpptFilename").setText(QString::fromStdString(OfficeFixtures + "slides4.ppt"));
    Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Pdf));
    Find<QComboBox>(W, "cbpptnum").setCurrentText("2");
    Find<QCheckBox>(W, "ckbopen").setChecked(false);
    Find<QPushButton>(W, "btnConvert").click();
    EXPECT_FALSE(Find<QPushButton>(W, "btnConvert").isEnabled());
    WaitUntil([&] { return !W.Converting(); });

    EXPECT_TRUE(Dialogs_.Shown.size() == 1) << Dialogs_.Shown.back().Text.toStdString(); // the font dialog only
    EXPECT_TRUE(Find<QPushButton>(W, "btnConvert").isEnabled());
    EXPECT_EQ(W.PanelText(1), "完成:100%");
    ASSERT_TRUE(std::filesystem::exists(Pdf));
    EXPECT_EQ(QpdfProblems(Dir_, Pdf), "");
    const std::string Info = Dir_.File("info.txt");
    ASSERT_EQ(RunProgram({"pdfinfo", Pdf}, Info), 0);
    const std::string Facts = ReadFile(Info);
    const auto Pages = Facts.find("Pages:");
    ASSERT_NE(Pages, std::string::npos) << Facts;
    EXPECT_EQ(std::stoi(Facts.substr(Pages + 6)), 2) << Facts; // 4 slides, 2 to a page
    const std::string Text = Dir_.File("text.txt");
    ASSERT_EQ(RunProgram({"pdftotext", Pdf, Text}), 0);
    EXPECT_NE(ReadFile(Text).find("VELLORA MARK"), std::string::npos);
    // The slides' own words are searchable unless the check box says otherwise.
    EXPECT_NE(ReadFile(Text).find("Slide 3"), std::string::npos) << ReadFile(Text);
    const std::string Plain = Dir_.File("plain.pdf");
    Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Plain));
    Find<QCheckBox>(W, "ckbtextlayer").setChecked(false);
    Find<QPushButton>(W, "btnConvert").click();
    WaitUntil([&] { return !W.Converting(); });
    ASSERT_EQ(RunProgram({"pdftotext", Plain, Text}), 0);
    EXPECT_NE(ReadFile(Text).find("VELLORA MARK"), std::string::npos);
    EXPECT_EQ(ReadFile(Text).find("Slide"), std::string::npos) << ReadFile(Text);
    const std::string Fonts = Dir_.File("fonts.txt");
    // Without the layer, whose words are set in DejaVu Sans too, the face is the stamp's.
    ASSERT_EQ(RunProgram({"pdffonts", Plain}, Fonts), 0);
    EXPECT_NE(ReadFile(Fonts).find("DejaVu Sans"), std::string::npos) << ReadFile(Fonts);

    // Vector pages: the slides' words are the office's own text, and no picture
    // stands for a slide.
    const std::string Vector = Dir_.File("vector.pdf");
    Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Vector));
    Find<TRadioGroup>(W, "rgpages").SetItemIndex(1);
    Find<QPushButton>(W, "btnConvert").click();
    WaitUntil([&] { return !W.Converting(); });
    EXPECT_EQ(QpdfProblems(Dir_, Vector), "");
    ASSERT_EQ(RunProgram({"pdftotext", Vector, Text}), 0);
    EXPECT_NE(ReadFile(Text).find("VELLORA MARK"), std::string::npos);
    EXPECT_NE(ReadFile(Text).find("Slide 3"), std::string::npos) << ReadFile(Text);
    const std::string Images = Dir_.File("images.txt");
    ASSERT_EQ(RunProgram({"pdfimages", "-list", Vector}, Images), 0);
    EXPECT_EQ(ReadFile(Images).find(" image "), std::string::npos) << ReadFile(Images);

    // A hidden slide is converted only when its check box says so.
    Find<TRadioGroup>(W, "rgpages").SetItemIndex(0);
    Find<QCheckBox>(W, "ckbtextlayer").setChecked(true);
    Find<QLineEdit>(W, "edtpptFilename").setText(QString::fromStdString(OfficeFixtures + "slides-circle.fodp"));
    for (const bool Include : {false, true}) {
        SCOPED_TRACE(Include ? "hidden slides included" : "hidden slides left out");
        const std::string Deck = Dir_.File(Include ? "with-hidden.pdf" : "without-hidden.pdf");
        Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Deck));
        Find<QCheckBox>(W, "ckbhiddenslides").setChecked(Include);
        Find<QPushButton>(W, "btnConvert").click();
        WaitUntil([&] { return !W.Converting(); });
        ASSERT_EQ(RunProgram({"pdftotext", Deck, Text}), 0);
        EXPECT_NE(ReadFile(Text).find("Shown three"), std::string::npos) << ReadFile(Text);
        EXPECT_EQ(ReadFile(Text).find("Draft salaries") != std::string::npos, Include) << ReadFile(Text);
    }
}

// An office program that notes each start in a file beside it, then is the real one.
class CountedOfficeWindowTest : public OfficeWindowTest {
protected:
    void SetUp() override {
        OfficeWindowTest::SetUp();
        WriteAll(Script_, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/starts\"\nexec " VELLORA_LO_PROGRAM_DIR
                          "/soffice.bin \"$@\"\n");
        std::filesystem::permissions(Script_, std::filesystem::perms::owner_all);
    }

    void UseOffice(int RecycleAfterDocuments) {
        Services_.MakeOffice = [Root = OfficeRoot_, Program = Script_, RecycleAfterDocuments] {
            OfficeOptions Options;
            Options.RootFolder = Root;
            Options.Program = Program;
            Options.RecycleAfterDocuments = RecycleAfterDocuments;
            return MakeLibreOfficeBridge(Options);
        };
    }

    int OfficeStarts() const {
        const std::string Lines = ReadFile(Dir_.File("starts"));
        return static_cast<int>(std::count(Lines.begin(), Lines.end(), '\n'));
    }

    // Converts the 4-slide deck from the presentation page into Name; "" or what is wrong.
    std::string Convert(TFrmwordtopdf& W, const std::string& Name) {
        const std::string Pdf = Dir_.File(Name);
        Find<QLineEdit>(W, "edtpptFilename").setText(QString::fromStdString(OfficeFixtures + "slides4.ppt"));
        Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Pdf));
        Find<QCheckBox>(W, "ckbopen").setChecked(false);
        Find<QPushButton>(W, "btnConvert").click();
        WaitUntil([&] { return !W.Converting(); });
        if (!Dialogs_.Shown.empty()) return Dialogs_.Shown.back().Text.toStdString();
        if (!std::filesystem::exists(Pdf)) return "no " + Pdf;
        return QpdfProblems(Dir_, Pdf);
    }

    const std::string Script_ = Dir_.File("counting-office");
};

TEST_F(CountedOfficeWindowTest, TheFirstConvertWaitsForTheOfficeThePageStarted) {
    UseOffice(100);
    AppWindows App(Dialogs_, Services_);
    TFrmwordtopdf& W = *App.Window;
    W.show();
    // Convert pressed while the office the page asked for is still starting.
    Find<QAbstractButton>(W, "tbPPtTOPDF").click();
    EXPECT_EQ(Convert(W, "first.pdf"), "");
    EXPECT_EQ(Convert(W, "second.pdf"), "");
    EXPECT_EQ(OfficeStarts(), 1);
}

// With a limit of one document, every conversion leaves a used office, which the
// window replaces at once rather than at the next Convert.
TEST_F(CountedOfficeWindowTest, TheWarmOfficeIsRecycledAsTheCommandLinesIs) {
    UseOffice(1);
    {
        AppWindows App(Dialogs_, Services_);
        TFrmwordtopdf& W = *App.Window;
        W.show();
        Find<QAbstractButton>(W, "tbPPtTOPDF").click();
        EXPECT_EQ(Convert(W, "first.pdf"), "");
        WaitUntil([&] { return OfficeStarts() == 2; });
        // The used office has gone; only its successor runs.
        WaitUntil([&] { return ProcessesMentioning(OfficeRoot_) == 1; });
        EXPECT_EQ(Convert(W, "second.pdf"), "");
        WaitUntil([&] { return OfficeStarts() == 3; });
    }
    EXPECT_EQ(OfficeStarts(), 3);
    EXPECT_EQ(ProcessesMentioning(OfficeRoot_), 0);
}

// "links and bookmarks" decides whether the deck's links and its slides' bookmarks
// reach the PDF.
TEST_F(OfficeWindowTest, TheLinksCheckBoxKeepsOrLeavesOutLinksAndBookmarks) {
    AppWindows App(Dialogs_, Services_);
    TFrmwordtopdf& W = *App.Window;
    W.show();
    Find<QAbstractButton>(W, "tbPPtTOPDF").click();
    Find<QCheckBox>(W, "ckbopen").setChecked(false);
    Find<QLineEdit>(W, "edtpptFilename").setText(QString::fromStdString(OfficeFixtures + "slides-links.fodp"));
    for (const bool Links : {true, false}) {
        SCOPED_TRACE(Links ? "links kept" : "links left out");
        const std::string Pdf = Dir_.File(Links ? "linked.pdf" : "plain.pdf");
        Find<QLineEdit>(W, "edtpptpdf").setText(QString::fromStdString(Pdf));
        Find<QCheckBox>(W, "ckblinks").setChecked(Links);
        Find<QPushButton>(W, "btnConvert").click();
        WaitUntil([&] { return !W.Converting(); });
        ASSERT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
        EXPECT_EQ(QpdfProblems(Dir_, Pdf), "");
        const std::string Bytes = ReadFile(Pdf);
        EXPECT_EQ(Bytes.find("/Subtype /Link") != std::string::npos, Links);
        EXPECT_EQ(Bytes.find("/Outlines") != std::string::npos, Links);
    }
}

TEST_F(OfficeWindowTest, TheOfficeEndsWithTheWindow) {
    {
        AppWindows App(Dialogs_, Services_);
        App.Window->show();
        WaitUntil([&] { return ProcessesMentioning(OfficeRoot_) > 0; });
    }
    EXPECT_EQ(ProcessesMentioning(OfficeRoot_), 0);
}

} // namespace
} // namespace vellora::test
