// The window reads the table of source kinds: its Browse filters, the page a file
// opens on and the file-type label, for the kinds it has and for one added.
#include <gtest/gtest.h>

#include "app/SourceKinds.h"

namespace vellora {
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
              "*.jpg|*.jpg|*.bmp|*.bmp|*.wmf|*.wmf|*.emf|*.emf|*.jpeg|*.jpeg|*.png|*.png|*.heic|*.heic|*.heif|*.heif|"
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

} // namespace
} // namespace vellora
