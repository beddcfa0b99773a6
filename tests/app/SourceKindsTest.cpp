// SPDX-License-Identifier: GPL-3.0-or-later
// The window reads the table of source kinds: its Browse filters, the page a file
// opens on and the file-type label, for the kinds it has and for one added.
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/SourceKinds.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

// A kind only this test knows, on a page of its own.
SourceKindTable WithSpreadsheets() {
    SourceKindTable Table = SourceKinds();
    SourceKind Sheet;
    Sheet.Kind = ConversionKind::Presentation;
    Sheet.Office = OfficeFamily::Presentation;
    Sheet.Command = "sheet";
    Sheet.Description = "Convert spreadsheets, each sheet a picture";
    Sheet.SourceHelp = "Spreadsheets (.ods, .xlsx)";
    Sheet.WindowPage = 4;
    Sheet.Label = "Spreadsheet";
    Sheet.LabelledExtension = ".ods";
    Sheet.Extensions = {{".ods", {"application/vnd.oasis.opendocument.spreadsheet"}}, {".xlsx", {}}};
    Table.push_back(Sheet);
    return Table;
}

TEST(SourceKinds, BrowseFiltersListTheOriginalPatternsFirst) {
    EXPECT_EQ(BrowseFilter(SourceKindOf(ConversionKind::WordDocument)),
              "*.doc|*.doc|*.docx|*.docx|*.docm|*.docm|*.dotx|*.dotx|*.rtf|*.rtf|*.odt|*.odt");
    EXPECT_EQ(BrowseFilter(SourceKindOf(ConversionKind::Presentation)),
              "*.ppt|*.ppt|*.pps|*.pps|*.pptx|*.pptx|*.ppsx|*.ppsx|*.odp|*.odp");
    EXPECT_EQ(BrowseFilter(SourceKindOf(ConversionKind::Picture)),
              "*.jpg|*.jpg|*.bmp|*.bmp|*.wmf|*.wmf|*.emf|*.emf|*.jpeg|*.jpeg|*.png|*.png|*.heic|*.heic|*.heif|*.heif|*."
              "avif|*.avif|"
              "*.webp|*.webp|*.tif|*.tif|*.tiff|*.tiff|*.gif|*.gif");
}

TEST(SourceKinds, AFileFindsItsPageAndLabelThroughTheTable) {
    const SourceKindTable Table = WithSpreadsheets();
    const struct {
        const char* Path;
        int Page;
        const char* Label;
    } Cases[] = {
        {"a.doc", WordPage, "FileType: Word"},
        {"a.DOCX", WordPage, "FileType: Picture"}, // the label names the original's extension only
        {"b.PPT", PresentationPage, "FileType: PowerPoint"},
        {"c.heic", PicturePage, "FileType: Picture"},
        {"d.ods", 4, "FileType: Spreadsheet"},
        {"e.XLSX", 4, "FileType: Picture"},
        {"f.txt", MainPage, "FileType: Picture"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        EXPECT_EQ(PageForFile(C.Path, Table), C.Page);
        EXPECT_EQ(FileTypeText(C.Path, Table), C.Label);
    }
    // Without the added row its files open nowhere.
    EXPECT_EQ(PageForFile("d.ods"), MainPage);
    EXPECT_EQ(BrowseFilter(Table.back()), "*.ods|*.ods|*.xlsx|*.xlsx");
}

// The window with a kind added to its table: a tool button and a page of its own,
// which a file of that kind opens on with its label.
TEST(SourceKinds, AKindAddedToTheTableGetsItsOwnPageInTheWindow) {
    TempDir Dir;
    const SourceKindTable Table = WithSpreadsheets();
    ScriptedDialogs Dialogs;
    for (const bool Added : {false, true}) {
        SCOPED_TRACE(Added);
        WindowServices Services;
        Services.SettingsFile = Dir.File("dazo.set");
        Services.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        if (Added) Services.Kinds = &Table;
        AppWindows App(Dialogs, Services);
        TFrmwordtopdf& W = *App.Window;
        W.show();
        EXPECT_EQ(Find<QTabWidget>(W, "PageControl1").count(), Added ? 5 : 4);
        EXPECT_EQ(W.findChild<QToolButton*>("tbsheetToPDF") != nullptr, Added);
        if (!Added) continue;
        EXPECT_EQ(Find<QToolButton>(W, "tbsheetToPDF").toolTip(), "Spreadsheet To PDF");

        const std::string Sheet = Dir.File("budget.ods");
        WriteFile(Sheet, "stand-in");
        W.OpenSourceFile(QString::fromStdString(Sheet));
        EXPECT_EQ(Find<QTabWidget>(W, "PageControl1").currentIndex(), 4);
        EXPECT_EQ(Find<QLineEdit>(W, "edtsheetFile").text().toStdString(), Sheet);
        EXPECT_EQ(Find<QLineEdit>(W, "edtsheetpdf").text().toStdString(), Dir.File("budget.pdf"));
        EXPECT_EQ(Find<QLabel>(W, "LbLFileType").text(), "FileType: Spreadsheet");
        // The convert panel moved onto the new page.
        EXPECT_TRUE(Find<QWidget>(W, "GBRight").isVisibleTo(Find<QTabWidget>(W, "PageControl1").widget(4)));
    }
}

} // namespace
} // namespace vellora::test
