// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of source kinds: sound in itself, and the data files that cannot read
// it (the desktop entry, the bash completion) saying what it says.
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/SourceKindTable.h"

namespace vellora {
namespace {

// Path is relative to VELLORA_SOURCE_DIR. A file that cannot be opened records a failure naming it
// but does not stop the test: the caller gets an empty string, so its own searches then fail as
// well. Binary mode keeps the bytes as stored, since the callers match on exact line ends.
std::string ReadSource(const std::string& Path) {
    std::ifstream In(std::string(VELLORA_SOURCE_DIR) + "/" + Path, std::ios::binary);
    EXPECT_TRUE(In) << Path;
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// The separator goes in only once Text holds something: {"a", "b"} with "|" gives "a|b", a single
// part stands alone, and no parts give an empty string.
std::string Joined(const std::vector<std::string>& Parts, const std::string& Separator) {
    std::string Text;
    for (const std::string& Part : Parts) Text += (Text.empty() ? "" : Separator) + Part;
    return Text;
}

TEST(SourceKindTable, EveryKindHasOneRowAndEveryExtensionOneKind) {
    std::set<std::string> Commands, Extensions;
    std::set<int> Pages;
    // The kinds are written out by hand, so a new ConversionKind is only counted here once it is
    // added to this list.
    for (const ConversionKind Kind :
         {ConversionKind::Picture, ConversionKind::Presentation, ConversionKind::WordDocument})
        EXPECT_EQ(std::count_if(SourceKinds().begin(), SourceKinds().end(),
                                [Kind](const SourceKind& Row) { return Row.Kind == Kind; }),
                  1);
    for (const SourceKind& Row : SourceKinds()) {
        SCOPED_TRACE(Row.Command);
        // insert().second is false when the value is already in the set, which is how repeats
        // across rows show up.
        EXPECT_TRUE(Commands.insert(Row.Command).second) << "two kinds share a subcommand";
        EXPECT_TRUE(Pages.insert(Row.WindowPage).second) << "two kinds share a window page";
        EXPECT_GT(Row.WindowPage, 0);
        EXPECT_TRUE(Row.CheckInput && Row.Convert) << "the job has no check or driver for it";
        // Fatal, unlike the checks above, because front() below needs at least one extension.
        ASSERT_FALSE(Row.Extensions.empty());
        for (const SourceExtension& Extension : Row.Extensions) {
            // The whole name has to match, dot included: ".docx" passes, while "docx" and ".DOCX"
            // do not.
            EXPECT_TRUE(std::regex_match(Extension.Name, std::regex("\\.[a-z0-9]+"))) << Extension.Name;
            // A file of two kinds would open on two pages.
            EXPECT_TRUE(Extensions.insert(Extension.Name).second) << Extension.Name << " is listed twice";
        }
        if (!Row.LabelledExtension.empty()) {
            EXPECT_EQ(Row.LabelledExtension, Row.Extensions.front().Name);
        }
    }
    // The window numbers its pages by their place after its main page.
    EXPECT_EQ(Pages.size(), SourceKinds().size());
    // The set is sorted and free of repeats, so as many pages as rows, with lowest 1 and highest
    // the row count, leaves no gap: three rows must use exactly 1, 2 and 3.
    EXPECT_EQ(*Pages.begin(), 1);
    EXPECT_EQ(*Pages.rbegin(), static_cast<int>(SourceKinds().size()));
    EXPECT_EQ(std::count_if(SourceKinds().begin(), SourceKinds().end(),
                            [](const SourceKind& Row) { return Row.LabelledExtension.empty(); }),
              1)
        << "exactly one kind labels the files no other kind labels";
}

TEST(SourceKindTable, FindsTheKindOfAFileByItsLastExtension) {
    const struct {
        const char* Path;
        const char* Command; // empty: no kind
    } Cases[] = {
        {"a.doc", "word"},         {"/x/B.DOCX", "word"}, {"deck.Pptx", "ppt"}, {"photo.jpeg", "picture"},
        {"old.wmf", "picture"},    {"a.tar.odt", "word"}, {"notes.txt", ""},    {"a.", ""},
        {"folder.doc/readme", ""}, {"noextension", ""},   {".doc", "word"},     {"a.doc.bak", ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        const SourceKind* Kind = SourceKindForFile(C.Path);
        // A null result is turned into an empty string, so it equals the empty Command of the
        // cases that expect no kind.
        EXPECT_EQ(Kind ? Kind->Command : std::string(), C.Command);
    }
    // Joining makes the order part of the check, and shows that these names come without their
    // leading dot.
    EXPECT_EQ(Joined(ConvertedExtensions(SourceKindOf(ConversionKind::Picture)), " "),
              "jpg bmp jpeg png heic heif avif webp tif tiff gif")
        << "Windows metafiles are offered by Browse but not converted";
}

// The desktop entry claims exactly the MIME types of the table's extensions.
TEST(SourceKindTable, TheDesktopEntryClaimsTheTablesTypes) {
    const std::string Entry = ReadSource("src/app/desktop/example.vellora.Converter.desktop");
    std::smatch Line;
    // Fatal because Line[1] is read next. The match points into Entry, which therefore has to stay
    // a named string.
    ASSERT_TRUE(std::regex_search(Entry, Line, std::regex("\nMimeType=([^\n]*)\n")));
    // Multisets ignore order but keep repeats, so a type claimed twice fails unless the table also
    // yields it twice.
    std::multiset<std::string> Claimed;
    std::stringstream Types(Line[1].str());
    for (std::string Type; std::getline(Types, Type, ';');)
        if (!Type.empty()) Claimed.insert(Type);
    std::multiset<std::string> Wanted;
    for (const SourceKind& Row : SourceKinds())
        for (const SourceExtension& Extension : Row.Extensions)
            Wanted.insert(Extension.MimeTypes.begin(), Extension.MimeTypes.end());
    EXPECT_EQ(Claimed, Wanted);
}

// The completion names the table's subcommands and, for each, offers its extensions.
TEST(SourceKindTable, TheCompletionOffersTheTablesKinds) {
    const std::string Script = ReadSource("src/cli/completion/vellora-convert");
    std::vector<std::string> Commands;
    for (const SourceKind& Row : SourceKinds()) {
        SCOPED_TRACE(Row.Command);
        Commands.push_back(Row.Command);
        // [^;] keeps the match from running past the ";;" that closes a shell case, so a
        // subcommand lacking its own sources line cannot pass with the next one's.
        const std::regex Block("\n +" + Row.Command + "\\)\n[^;]*?sources='([^']*)'\n");
        std::smatch Found;
        ASSERT_TRUE(std::regex_search(Script, Found, Block)) << "no case for the subcommand";
        EXPECT_EQ(Found[1].str(), Joined(ConvertedExtensions(Row), "|"));
    }
    // Both searches expect the table's row order: commands a, b and c must appear as "a | b | c)"
    // and as "compgen -W 'a b c'".
    EXPECT_NE(Script.find(Joined(Commands, " | ") + ")"), std::string::npos) << "the subcommand search";
    EXPECT_NE(Script.find("compgen -W '" + Joined(Commands, " ") + "'"), std::string::npos) << "the subcommand list";
}

// The manual pages name every document format the table converts; pictures are
// named by their formats' names, which the table does not hold.
TEST(SourceKindTable, TheManualPagesNameTheTablesDocumentFormats) {
    for (const char* Page : {"src/cli/man/vellora-convert.1.scd", "src/app/man/vellora.1.scd"}) {
        const std::string Text = ReadSource(Page);
        for (const SourceKind& Row : SourceKinds()) {
            if (Row.Office == OfficeFamily::None) continue;
            // The lookahead rejects a longer extension: ".docx" in the text does not count as
            // naming ".doc", but ".doc," does.
            for (const std::string& Extension : ConvertedExtensions(Row))
                EXPECT_TRUE(std::regex_search(Text, std::regex("\\." + Extension + "(?![a-z0-9])")))
                    << Page << " does not name ." << Extension;
        }
    }
}

} // namespace
} // namespace vellora
