// SPDX-License-Identifier: GPL-3.0-or-later
// An existing target that cannot be removed, on each of the three pages: the
// replace question is answered OK, then the page's own sentence with the system's
// reason is shown, nothing is converted and the old file stays.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <linux/fs.h>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "support/ImmutableFile.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

// Drives one window through a table of three pages, each with an existing target file that carries
// the immutable flag, so the file system itself refuses the removal. Each pass writes and marks
// the target, fills the page's two edits, presses Convert and compares the recorded dialogs with
// the path joined to the page's wording. The window and the scripted dialogs are shared by the
// passes, so records and answers are set afresh before each press.
TEST(UnremovableTarget, EachPageShowsItsSentenceWithTheReason) {
    TempDir Dir;
    ScriptedDialogs Dialogs;
    WindowServices Services;
    Services.SettingsFile = Dir.File("dazo.set");
    Services.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
    AppWindows App(Dialogs, Services);
    TFrmwordtopdf& Window = *App.Window;
    Window.show();

    const std::string Photo = Dir.File("photo.jpg");
    fixtures::WriteJpeg(Photo, 40, 30, fixtures::Solid({200, 0, 0}));
    WriteFile(Dir.File("report.doc"), "a stand-in document");
    WriteFile(Dir.File("deck.ppt"), "a stand-in presentation");
    struct Page {
        const char* Button;
        const char* SourceEdit;
        const char* TargetEdit;
        std::string Source, Target;
        const char* Question; // after the path
        const char* Says;     // after the path
    };
    // The comparison is exact and the rows differ in spaces, capitals and brackets: the Word
    // question follows the path directly, the picture question after a space. "Operation not
    // permitted" is the system's text for EPERM, which Linux returns when an immutable file is
    // unlinked.
    const Page Pages[] = {
        {"tbWordToPDF", "edtdocFilename", "edtpdffileName", Dir.File("report.doc"), Dir.File("report.pdf"),
         "File already exists, is deleted?",
         " Document file already exists, cannot be removed: Operation not permitted"},
        {"tbPPtTOPDF", "edtpptFilename", "edtpptpdf", Dir.File("deck.ppt"), Dir.File("deck.pdf"),
         "File already exists, Is deleted?",
         " Document file already exists, cannot be removed: Operation not permitted"},
        {"tbPICTOPDF", "edtpic", "edtpicpdf", Photo, Dir.File("photo.pdf"), " File already exists, is deleted?",
         "Document file already exists, cannot be removed! (Operation not permitted)"},
    };
    for (const Page& P : Pages) {
        SCOPED_TRACE(P.Button);
        WriteFile(P.Target, "old");
        // Marking has to follow the write, because an immutable file cannot be written either.
        RemovalFlagMark Mark(P.Target, FS_IMMUTABLE_FL);
        // Setting the flag needs a privilege and a file system that supports it. The skip leaves
        // the whole test, not just this page.
        if (!Mark.Held()) GTEST_SKIP() << Mark.Reason();
        Find<QAbstractButton>(Window, P.Button).click();
        Find<QLineEdit>(Window, P.SourceEdit).setText(QString::fromStdString(P.Source));
        Find<QLineEdit>(Window, P.TargetEdit).setText(QString::fromStdString(P.Target));
        Dialogs.Shown.clear();
        Dialogs.Answers = {true};
        Find<QPushButton>(Window, "btnConvert").click();
        WaitUntil([&] { return !Window.Converting(); });
        EXPECT_EQ(Dialogs.Texts("confirm"), std::vector<QString>{QString::fromStdString(P.Target + P.Question)});
        EXPECT_EQ(Dialogs.Texts("error"), std::vector<QString>{QString::fromStdString(P.Target + P.Says)});
        EXPECT_TRUE(Find<QPushButton>(Window, "btnConvert").isEnabled());
        Mark.Release();
        // Reading the content back shows that the target was neither replaced nor truncated.
        EXPECT_EQ(ReadFile(P.Target), "old");
    }
}

} // namespace
} // namespace vellora::test
