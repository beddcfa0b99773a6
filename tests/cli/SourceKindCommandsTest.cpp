// SPDX-License-Identifier: GPL-3.0-or-later
// The command line has a subcommand for every row of the source kinds, named,
// described and taking the office as its row says; a row added here shows up.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/CommandLine.h"
#include "cli/FileCommand.h"

namespace vellora {
namespace {

// Builds a file command for each row of a kinds table and compares the two, first through the
// command objects and then through the help text. The table is a copy of the built-in one with a
// spreadsheet row added at its end, so the commands must come from the table passed in, and the
// shared table stays unchanged.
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
    Sheet.Extensions = {{".ods", {}}, {".xlsx", {}}};
    Table.push_back(Sheet);
    return Table;
}

std::string Help(const SourceKindTable& Table, std::vector<std::string> Args) {
    Args.insert(Args.begin(), "vellora-convert");
    std::ostringstream Out, Err;
    EXPECT_EQ(cli::RunCommandLine(Args, cli::MakeFileCommands(Table), Out, Err), 0) << Err.str();
    return Out.str();
}

TEST(SourceKindCommands, EveryRowIsASubcommandInTheTablesOrder) {
    const SourceKindTable Table = WithSpreadsheets();
    const auto Commands = cli::MakeFileCommands(Table);
    // Stops the test on a mismatch, because the loop indexes the commands by table position and
    // would run past a shorter list.
    ASSERT_EQ(Commands.size(), Table.size());
    for (std::size_t I = 0; I < Table.size(); ++I) {
        SCOPED_TRACE(Table[I].Command);
        EXPECT_EQ(Commands[I]->Name(), Table[I].Command);
        EXPECT_EQ(Commands[I]->UsesOffice(), Table[I].Office != OfficeFamily::None);
        const ConversionRequest Request = Commands[I]->Request("in", "out.pdf");
        EXPECT_EQ(Request.Kind, Table[I].Kind);
        EXPECT_EQ(Request.Source, "in");
        EXPECT_EQ(Request.Target, "out.pdf");
    }

    const std::string Top = Help(Table, {"--help"});
    // Each name must be found further on than the one before. The search takes the first match
    // anywhere in the help, so a row's command must not also occur in earlier text.
    std::size_t Last = 0;
    for (const SourceKind& Row : Table) {
        const auto At = Top.find(Row.Command);
        ASSERT_NE(At, std::string::npos) << Row.Command << " missing from:\n" << Top;
        EXPECT_GT(At, Last) << Row.Command << " out of order";
        Last = At;
        EXPECT_NE(Top.find(Row.Description), std::string::npos) << Row.Description;
    }
    // The row's SourceHelp ends at the bracket; "to convert" is added by the command.
    EXPECT_NE(Help(Table, {"sheet", "--help"}).find("Spreadsheets (.ods, .xlsx) to convert"), std::string::npos);
    EXPECT_EQ(Help(SourceKinds(), {"--help"}).find("sheet"), std::string::npos);
}

} // namespace
} // namespace vellora
