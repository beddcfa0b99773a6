// SPDX-License-Identifier: GPL-3.0-or-later
// The real office bridge against our own LibreOffice process.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/io/BufferSizeExceededException.hpp>
#include <com/sun/star/io/NotConnectedException.hpp>
#include <gtest/gtest.h>
#include <rtl/ref.hxx>

#include "platform/office/libreoffice/CollectingOutputStream.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "platform/office/libreoffice/OfficePipes.h"
#include "platform/office/libreoffice/OfficeProcess.h"
#include "platform/office/libreoffice/UnoConnection.h"
#include "support/OfficeTestSupport.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Width and height from a JPEG's first start-of-frame marker.
std::pair<int, int> JpegSize(const std::string& Path) {
    const std::string J = ReadAll(Path);
    std::size_t At = 2;
    while (At + 9 < J.size()) {
        if (static_cast<unsigned char>(J[At]) != 0xFF) return {-1, -1};
        const unsigned Marker = static_cast<unsigned char>(J[At + 1]);
        const unsigned Length = (static_cast<unsigned char>(J[At + 2]) << 8) | static_cast<unsigned char>(J[At + 3]);
        if (Marker >= 0xC0 && Marker <= 0xC3) {
            auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(J[I]); };
            return {(Byte(At + 7) << 8) | Byte(At + 8), (Byte(At + 5) << 8) | Byte(At + 6)};
        }
        At += 2 + Length;
    }
    return {-1, -1};
}

// The options of a stand-in office: the shell script Text, written as Scratch + Name,
// with its private folders under Scratch + "office/".
OfficeOptions StandInOffice(const std::string& Scratch, const std::string& Name, const std::string& Text) {
    const std::string Script = Scratch + Name;
    WriteAll(Script, Text);
    fs::permissions(Script, fs::perms::owner_all);
    OfficeOptions Options;
    Options.Program = Script;
    Options.RootFolder = Scratch + "office/";
    return Options;
}

bool ProcessAlive(int Pid) {
    return Pid > 0 && ::kill(Pid, 0) == 0;
}

bool NoRunFolders(const std::string& Root) {
    std::error_code Ec;
    for (const auto& E : fs::directory_iterator(Root, Ec))
        if (E.path().filename().string().starts_with("run-")) return false;
    return true;
}

// Whether an ordinary child of ours may have a network namespace of its own here
// (not in a chroot, nor where user namespaces are off).
bool SystemAllowsNetworkNamespaces() {
    const pid_t Child = ::fork();
    if (Child == 0) {
        const bool Allowed = ::unshare(CLONE_NEWNET) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
        ::_exit(Allowed ? 0 : 1);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The stream a slide's picture comes back through keeps what the office writes, up
// to its limit, and refuses a write past it or after the close.
TEST(CollectingOutputStreamTest, KeepsWhatIsWrittenUpToItsLimit) {
    const auto Bytes = [](const std::string& Text) {
        return css::uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(Text.data()),
                                            static_cast<sal_Int32>(Text.size()));
    };
    rtl::Reference<CollectingOutputStream> Stream = new CollectingOutputStream(6);
    Stream->writeBytes(Bytes("abc"));
    Stream->writeBytes(Bytes(""));
    Stream->writeBytes(Bytes("def"));
    EXPECT_THROW(Stream->writeBytes(Bytes("g")), css::io::BufferSizeExceededException);
    Stream->closeOutput();
    EXPECT_THROW(Stream->writeBytes(Bytes("")), css::io::NotConnectedException);
    EXPECT_EQ(Stream->Take(), "abcdef");
}

// One office shared by the tests that only open and export.
class OfficeBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scratch = FreshFolder("office");
        Bridge = StartTestOffice(Scratch + "office/").release();
    }
    static void TearDownTestSuite() {
        delete Bridge;
        Bridge = nullptr;
        fs::remove_all(Scratch);
    }
    static inline LibreOfficeBridge* Bridge = nullptr;
    static inline std::string Scratch;
};

TEST_F(OfficeBridgeTest, ExportsEverySlideAtExactlyTheAskedSize) {
    const std::string Source = OfficeFixtures + "slides7.ppt";
    const std::string Before = ReadAll(Source);
    auto Presentation = Bridge->OpenPresentation(Source);
    ASSERT_EQ(Presentation->SlideCount(), 7);
    struct Case {
        int Slide, W, H;
    };
    for (const Case C : {Case{1, 720, 540}, Case{2, 280, 210}, Case{7, 220, 165}, Case{3, 101, 333}}) {
        const std::string Jpeg = Scratch + "ppt" + std::to_string(C.Slide) + ".jpg";
        Presentation->ExportSlide(C.Slide, Jpeg, C.W, C.H);
        EXPECT_EQ(JpegSize(Jpeg), std::make_pair(C.W, C.H)) << "slide " << C.Slide;
        fs::remove(Jpeg);
    }
    EXPECT_THROW(Presentation->ExportSlide(8, Scratch + "x.jpg", 10, 10), OfficeError);
    // A picture that cannot be written names the slide, the file and the cause.
    const std::string Unwritable = Scratch + "no-such-folder/ppt1.jpg";
    ExpectOfficeError([&] { Presentation->ExportSlide(1, Unwritable, 100, 75); },
                      "Cannot write the picture of slide 1 to " + Unwritable + ": No such file or directory");
    Presentation->Close();
    // Read-only: the source stays byte-identical and no lock file appears beside it.
    EXPECT_EQ(ReadAll(Source), Before);
    EXPECT_FALSE(fs::exists(OfficeFixtures + ".~lock.slides7.ppt#"));
}

// Each slide's words come with their boxes on the slide, hidden slides counted as
// the slide pictures count them, so slide I's words are those of slide I's picture.
TEST_F(OfficeBridgeTest, GivesEachSlidesWordsWhereTheSlideHasThem) {
    auto Presentation = Bridge->OpenPresentation(OfficeFixtures + "slides-text-layer.ppt");
    ASSERT_EQ(Presentation->SlideCount(), 9);
    constexpr double Cm = 72 / 2.54;
    for (const int Slide : {1, 5, 9}) {
        SCOPED_TRACE("slide " + std::to_string(Slide));
        const PageWords Words = Presentation->SlideWords(Slide);
        EXPECT_NEAR(Words.PageWidth, 28 * Cm, 0.5);
        EXPECT_NEAR(Words.PageHeight, 15.75 * Cm, 0.5); // the office makes them 16:9
        std::vector<std::string> Texts;
        for (const TextWord& W : Words.Words) Texts.push_back(W.Text);
        std::vector<std::string> Wanted = {"North" + std::to_string(Slide)};
        if (Slide == 1) Wanted.push_back("\u5b63\u5ea6\u62a5\u544a"); // the Chinese line
        Wanted.push_back("South" + std::to_string(Slide));
        ASSERT_EQ(Texts, Wanted);
        // The frames stand at (2 cm, 2 cm) and (15 cm, 11 cm) from the slide's
        // top-left corner; the words start a little inside them.
        EXPECT_NEAR(Words.Words.front().X, 2 * Cm, 10);
        EXPECT_NEAR(Words.Words.front().Y, 2 * Cm, 10);
        EXPECT_NEAR(Words.Words.back().X, 15 * Cm, 10);
        EXPECT_NEAR(Words.Words.back().Y, 11 * Cm, 10);
    }
    ExpectOfficeError([&] { Presentation->SlideWords(10); }, "Slide 10 does not exist");
    Presentation->Close();
    ExpectOfficeError([&] { Presentation->SlideWords(1); }, "already closed");
}

// One slide with a shadowed, gradient-filled, half-transparent ellipse bearing two
// words: the kind of shape the office's PDF export is slow over.
void WriteShadedDeck(const std::string& Path) {
    std::ofstream(Path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <draw:gradient draw:name="warm" draw:style="radial" draw:cx="50%" draw:cy="50%" draw:start-color="#ffcc00" draw:end-color="#cc2200" draw:border="0%"/>
  <draw:opacity draw:name="fade" draw:style="linear" draw:start="100%" draw:end="10%" draw:angle="30deg" draw:border="0%"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>
  <style:style style:name="heavy" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="warm" draw:opacity-name="fade" draw:stroke="none" draw:shadow="visible" draw:shadow-offset-x="0.3cm" draw:shadow-offset-y="0.3cm" draw:shadow-color="#000000" draw:shadow-opacity="50%" loext:shadow-blur="0.4cm" loext:softedge-radius="0.2cm"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="Slide1" draw:master-page-name="Default">
  <draw:custom-shape draw:style-name="heavy" svg:x="4cm" svg:y="3cm" svg:width="16cm" svg:height="9cm"><text:p>Shaded words</text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/></draw:custom-shape>
 </draw:page></office:presentation></office:body>
</office:document>
)";
}

// The words are read from the deck with its shapes' effects taken off; every
// picture and export made after them is of the deck as its file has it.
TEST_F(OfficeBridgeTest, PicturesAfterTheWordsShowTheDeckAsItIs) {
    const std::string Source = Scratch + "shaded.fodp";
    WriteShadedDeck(Source);
    const std::string Before = ReadAll(Source);
    auto Presentation = Bridge->OpenPresentation(Source);
    const std::string First = Scratch + "first.jpg", Again = Scratch + "again.jpg";
    Presentation->ExportSlide(1, First, 280, 210);
    const PageWords Words = Presentation->SlideWords(1);
    std::vector<std::string> Texts;
    for (const TextWord& W : Words.Words) Texts.push_back(W.Text);
    EXPECT_EQ(Texts, (std::vector<std::string>{"Shaded", "words"}));
    Presentation->ExportSlide(1, Again, 280, 210);
    EXPECT_EQ(ReadAll(Again), ReadAll(First)) << "the picture after the words lost the shape's look";
    // The office's own export still has the shading: far larger than a plain one.
    const std::string Own = Presentation->PdfExport(std::nullopt);
    EXPECT_GT(fs::file_size(Own), 20000u);
    EXPECT_EQ(Presentation->Navigation().Outline.size(), 1u);
    Presentation->Close();
    EXPECT_EQ(ReadAll(Source), Before);
}

// A deck whose titles are where real decks put them too: after another shape, over
// several lines, empty, missing, on a hidden slide.
void WriteTitledDeck(const std::string& Path) {
    const std::string Links = ReadAll(OfficeFixtures + "slides-links.fodp");
    const std::string Head = "<office:presentation>";
    std::string Deck = Links.substr(0, Links.find(Head) + Head.size());
    const std::string Styles = "<office:automatic-styles>";
    Deck.insert(Deck.find(Styles) + Styles.size(),
                R"(<style:style style:name="gone" style:family="drawing-page">)"
                R"(<style:drawing-page-properties presentation:visibility="hidden"/></style:style>)");
    const auto Title = [](const std::string& Body) {
        return R"(<draw:frame presentation:class="title" presentation:user-transformed="true" )"
               R"(presentation:style-name="ptitle" svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">)"
               "<draw:text-box>" +
               Body + "</draw:text-box></draw:frame>";
    };
    const std::string Words =
        R"(<draw:frame draw:style-name="big" svg:x="2cm" svg:y="8cm" svg:width="24cm" )"
        R"(svg:height="3cm"><draw:text-box><text:p>Some words</text:p></draw:text-box></draw:frame>)";
    Deck += R"(<draw:page draw:name="Slide1" draw:master-page-name="Default">)" + Words +
            Title("<text:p>Late Title</text:p>") + "</draw:page>";
    Deck += R"(<draw:page draw:name="Slide2" draw:master-page-name="Default">)" +
            Title("<text:p>First  line</text:p><text:p>Second<text:tab/>part<text:line-break/>end </text:p>") +
            "</draw:page>";
    Deck += R"(<draw:page draw:name="Agenda" draw:master-page-name="Default">)" + Title("") + Words + "</draw:page>";
    Deck += R"(<draw:page draw:name="Named by hand" draw:master-page-name="Default">)" + Words + "</draw:page>";
    Deck += R"(<draw:page draw:name="Slide5" draw:style-name="gone" draw:master-page-name="Default">)" +
            Title("<text:p>Hidden Topic</text:p>") + "</draw:page>";
    Deck += "</office:presentation></office:body></office:document>\n";
    WriteAll(Path, Deck);
}

// One bookmark a slide, in order, to its slide: its title on one line, else the
// slide's name; the same whether the links come from the words' export or from
// the deck's own export. Hidden slides are told apart, and nothing is read of a
// closed deck.
TEST_F(OfficeBridgeTest, BookmarksNameEachSlideByItsTitleElseItsName) {
    const std::string Source = Scratch + "titled.fodp";
    WriteTitledDeck(Source);
    const std::vector<std::string> Wanted = {"Late Title", "First line Second part end", "Agenda", "Named by hand",
                                             "Hidden Topic"};
    std::vector<DocumentNavigation> Read;
    for (const bool DeckExported : {false, true}) {
        SCOPED_TRACE(DeckExported ? "after the deck's export" : "from the words' export");
        auto Presentation = Bridge->OpenPresentation(Source);
        if (DeckExported) Presentation->PdfExport(std::nullopt);
        Read.push_back(Presentation->Navigation());
        const DocumentNavigation& Navigation = Read.back();
        std::vector<std::string> Titles;
        for (std::size_t I = 0; I < Navigation.Outline.size(); ++I) {
            const OutlineEntry& Entry = Navigation.Outline[I];
            Titles.push_back(Entry.Title);
            EXPECT_EQ(Entry.Target.Page, static_cast<int>(I) + 1) << Entry.Title;
            EXPECT_TRUE(Entry.Children.empty()) << Entry.Title;
        }
        EXPECT_EQ(Titles, Wanted);
        EXPECT_EQ(Navigation.PageSizes.size(), Wanted.size());
        EXPECT_EQ(Navigation.Links.size(), Wanted.size());
        std::vector<int> Hidden;
        for (int I = 1; I <= 5; ++I)
            if (Presentation->IsHidden(I)) Hidden.push_back(I);
        EXPECT_EQ(Hidden, std::vector<int>{5});
        ExpectOfficeError([&] { Presentation->IsHidden(6); }, "Slide 6 does not exist");
        ExpectOfficeError([&] { Presentation->IsHidden(0); }, "Slide 0 does not exist");
        Presentation->Close();
        ExpectOfficeError([&] { Presentation->IsHidden(1); }, "already closed");
        ExpectOfficeError([&] { Presentation->SlideCount(); }, "already closed");
    }
    ASSERT_EQ(Read.size(), 2u);
    for (std::size_t I = 0; I < Read[0].PageSizes.size() && I < Read[1].PageSizes.size(); ++I) {
        EXPECT_DOUBLE_EQ(Read[0].PageSizes[I].Width, Read[1].PageSizes[I].Width);
        EXPECT_DOUBLE_EQ(Read[0].PageSizes[I].Height, Read[1].PageSizes[I].Height);
    }
}

// Whatever presentation format the office detects opens: the twins of slides7.ppt
// made from its flat source by the office's export filters, and that source.
TEST_F(OfficeBridgeTest, OpensEveryPresentationFormat) {
    for (const char* Twin : {"slides7.pptx", "slides7.odp", "slides7.fodp"}) {
        SCOPED_TRACE(Twin);
        auto Presentation = Bridge->OpenPresentation(OfficeFixtures + Twin);
        ASSERT_EQ(Presentation->SlideCount(), 7);
        const std::string Jpeg = Scratch + "twin.jpg";
        Presentation->ExportSlide(7, Jpeg, 220, 165);
        EXPECT_EQ(JpegSize(Jpeg), std::make_pair(220, 165));
        fs::remove(Jpeg);
    }
}

// What is no presentation the office can read is refused with one sentence naming
// the file and the cause, and the office stays usable.
TEST_F(OfficeBridgeTest, RefusesWhatIsNotAReadablePresentationSayingWhy) {
    WriteAll(Scratch + "text.ppt", "This is plain text, not a presentation.\n");
    WriteAll(Scratch + "empty.ppt", "");
    WriteAll(Scratch + "sheet.ppt", FlatSpreadsheet);
    std::string Corrupt = ReadAll(OfficeFixtures + "slides1.ppt");
    Corrupt.resize(Corrupt.size() / 8);
    for (std::size_t I = 512; I < Corrupt.size(); I += 7) Corrupt[I] = static_cast<char>(I * 31);
    WriteAll(Scratch + "corrupt.ppt", Corrupt);
    struct Case {
        std::string Path, Says;
    };
    const Case Cases[] = {
        {Scratch + "text.ppt", " is not a PowerPoint presentation"},
        {Scratch + "sheet.ppt", " is not a PowerPoint presentation"},
        {Scratch + "empty.ppt", " is empty, not a PowerPoint presentation"},
        {Scratch + "corrupt.ppt", " is damaged"},
        {OfficeFixtures + "slides-protected.ppt", " is password-protected"},
        {OfficeFixtures + "slides-protected.pptx", " is password-protected"},
        {OfficeFixtures + "word-sections.doc", " is a text document, not a PowerPoint presentation"},
        {OfficeFixtures + "word-sections.docx", " is a text document, not a PowerPoint presentation"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Path);
        try {
            Bridge->OpenPresentation(C.Path);
            ADD_FAILURE() << "opened";
        } catch (const OfficeError& E) {
            EXPECT_TRUE(std::string(E.what()).starts_with(C.Path + C.Says)) << E.what();
        }
    }
    ExpectOfficeError([&] { Bridge->OpenPresentation(Scratch + "missing.ppt"); }, "missing.ppt");
    EXPECT_EQ(Bridge->OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
}

// Offline, the office runs in a network namespace of its own where the system
// allows one; where it does not, it runs all the same.
TEST(OfficeProcessTest, TheOfficeRunsWithoutANetworkWhereTheSystemAllows) {
    const std::string Scratch = FreshFolder("netns");
    struct Case {
        bool Offline, Namespace;
    };
    for (const Case C : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(C.Offline ? "offline" : "online") + (C.Namespace ? ", namespace" : ""));
        OfficeOptions Options;
        Options.RootFolder = Scratch + "office/";
        Options.Offline = C.Offline;
        Options.OwnNetworkNamespace = C.Namespace;
        LibreOfficeBridge Bridge(Options);
        EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
        const std::string Ours = fs::read_symlink("/proc/self/ns/net").string();
        const std::string Its = fs::read_symlink("/proc/" + std::to_string(Bridge.OfficePid()) + "/ns/net").string();
        if (C.Offline && C.Namespace && SystemAllowsNetworkNamespaces())
            EXPECT_NE(Its, Ours);
        else
            EXPECT_EQ(Its, Ours);
    }
    if (!SystemAllowsNetworkNamespaces()) GTEST_SKIP() << "this system allows no network namespace; checked the rest";
    fs::remove_all(Scratch);
}

// A long batch stays in bounded memory: the office starts anew before the next
// document once it has opened enough documents or grown past the memory limit,
// but never while a document of it is open.
TEST(OfficeProcessTest, TheOfficeIsRecycledBetweenDocuments) {
    const std::string Scratch = FreshFolder("recycle");
    struct Case {
        const char* Name;
        int AfterDocuments;
        std::size_t AboveBytes;
    };
    for (const Case C : {Case{"after two documents", 2, std::size_t{1} << 40}, Case{"above one byte", 1000, 1}}) {
        SCOPED_TRACE(C.Name);
        OfficeOptions Options;
        Options.RootFolder = Scratch + "office/";
        Options.RecycleAfterDocuments = C.AfterDocuments;
        Options.RecycleAboveBytes = C.AboveBytes;
        LibreOfficeBridge Bridge(Options);
        std::vector<int> Pids;
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
            Pids.push_back(Bridge.OfficePid());
        }
        if (C.AfterDocuments == 2)
            EXPECT_TRUE(Pids[0] == Pids[1] && Pids[1] != Pids[2]) << Pids[0] << " " << Pids[1] << " " << Pids[2];
        else
            EXPECT_TRUE(Pids[0] != Pids[1] && Pids[1] != Pids[2]) << Pids[0] << " " << Pids[1] << " " << Pids[2];
        for (const int Pid : Pids) EXPECT_TRUE(Pid == Bridge.OfficePid() || !ProcessAlive(Pid)) << Pid;

        // An open document keeps its office, whatever the limits say.
        auto Open = Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt");
        const int Holding = Bridge.OfficePid();
        EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt")->SlideCount(), 4);
        EXPECT_EQ(Bridge.OfficePid(), Holding);
        EXPECT_EQ(Open->SlideCount(), 1);
    }
    EXPECT_TRUE(NoRunFolders(Scratch + "office/"));
    fs::remove_all(Scratch);
}

// The window keeps its office warm between conversions: a used office is replaced
// at once when it is due, never while a document is open, and one that has gone is
// started again.
TEST(OfficeProcessTest, RefreshReplacesOnlyAnIdleOfficeThatIsDue) {
    const std::string Scratch = FreshFolder("refresh");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    Options.RecycleAfterDocuments = 1;
    LibreOfficeBridge Bridge(Options);
    Bridge.Refresh();
    const int Fresh = Bridge.OfficePid();
    ASSERT_GT(Fresh, 0);
    Bridge.Refresh();
    EXPECT_EQ(Bridge.OfficePid(), Fresh) << "an office that has opened nothing is not due";

    auto Open = Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt");
    Bridge.Refresh();
    EXPECT_EQ(Bridge.OfficePid(), Fresh) << "an open document keeps its office";
    EXPECT_EQ(Open->SlideCount(), 1);
    Open.reset();

    Bridge.Refresh();
    const int Next = Bridge.OfficePid();
    EXPECT_TRUE(Next > 0 && Next != Fresh && !ProcessAlive(Fresh)) << Fresh << " " << Next;

    Bridge.Shutdown();
    Bridge.Refresh();
    EXPECT_GT(Bridge.OfficePid(), 0);
    EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt")->SlideCount(), 4);
    Bridge.Shutdown();
    EXPECT_TRUE(NoRunFolders(Scratch + "office/"));
    fs::remove_all(Scratch);
}

// A long batch must not leave anything of its documents in the office: a closed
// document takes its hidden window along (Word documents are laid out in one).
TEST(OfficeProcessTest, ClosedDocumentsLeaveNoWindowsInTheOffice) {
    const std::string Scratch = FreshFolder("nothing-left");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    LibreOfficeBridge Bridge(Options);
    for (int I = 0; I < 2; ++I) {
        EXPECT_GT(Bridge.OpenTextDocument(OfficeFixtures + "word-margins.doc")->PageCount(), 0);
        EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt")->SlideCount(), 4);
    }
    EXPECT_EQ(Bridge.Connection().Desktop()->getFrames()->getCount(), 0);
    {
        // While open, the Word document's window is there: the count above means something.
        auto Open = Bridge.OpenTextDocument(OfficeFixtures + "word-margins.doc");
        EXPECT_EQ(Bridge.Connection().Desktop()->getFrames()->getCount(), 1);
    }
    EXPECT_EQ(Bridge.Connection().Desktop()->getFrames()->getCount(), 0);
    Bridge.Shutdown();
    fs::remove_all(Scratch);
}

// Words that would take the office longer than the pictures did are given up with
// one sentence, the office is stopped, and the next document opens in a new one.
TEST(OfficeProcessTest, WordsOutlastingThePicturesAreLeftOut) {
    const std::string Scratch = FreshFolder("words-budget");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    Options.WordsTimeShare = 0;
    Options.WordsTimeFloor = 1ms;
    LibreOfficeBridge Bridge(Options);
    const std::string Deck = OfficeFixtures + "slides-text-layer.ppt";
    {
        auto Presentation = Bridge.OpenPresentation(Deck);
        Presentation->ExportSlide(1, Scratch + "slide.jpg", 280, 210);
        EXPECT_EQ(JpegSize(Scratch + "slide.jpg"), std::make_pair(280, 210));
        const std::string Says = "The searchable text and links of " + Deck + " were left out";
        EXPECT_THROW(Presentation->SlideWords(1), OfficeWordsLeftOutError);
        ExpectOfficeError([&] { Presentation->SlideWords(2); }, Says);
        ExpectOfficeError([&] { Presentation->Navigation(); }, Says);
        Presentation->Close();
    }
    // Asked for before any picture, the words have the usual time.
    auto Next = Bridge.OpenPresentation(Deck);
    EXPECT_EQ(Next->SlideWords(9).Words.size(), 2u);
    Next->Close();
    fs::remove_all(Scratch);
}

// Every run's profile is new; the office must not spend a second start setting it up.
TEST(OfficeProcessTest, ANewProfileStartsTheOfficeOnce) {
    const std::string Scratch = FreshFolder("one-start");
    OfficeOptions Options =
        StandInOffice(Scratch, "counting-office",
                      "#!/bin/sh\necho started >> \"$(dirname \"$0\")/starts\"\nexec " VELLORA_LO_PROGRAM_DIR
                      "/soffice.bin \"$@\"\n");
    {
        LibreOfficeBridge Bridge(Options);
        EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
    }
    EXPECT_EQ(ReadAll(Scratch + "starts"), "started\n");
    fs::remove_all(Scratch);
}

TEST(OfficeProcessTest, AHangingOfficeIsStoppedAtTheStartLimit) {
    const std::string Scratch = FreshFolder("hang");
    OfficeOptions Options =
        StandInOffice(Scratch, "hanging-office", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 300\n");
    Options.StartTimeout = 1500ms;
    LibreOfficeBridge Bridge(Options);
    const auto Began = std::chrono::steady_clock::now();
    ExpectOfficeError([&] { Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt"); },
                      "did not start within 1.5 seconds");
    EXPECT_LT(std::chrono::steady_clock::now() - Began, 10s);
    const int Pid = std::atoi(ReadAll(Scratch + "pid").c_str());
    EXPECT_GT(Pid, 0);
    EXPECT_FALSE(ProcessAlive(Pid));
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

// An office that dies while starting, after making its pipes in /tmp, leaves
// neither behind: their names were known before it started.
TEST(OfficeProcessTest, AFailedStartLeavesNoPipes) {
    const std::string Scratch = FreshFolder("failed-start");
    // The real office, listening under another name so we never reach it, killed
    // once it has made its pipes; its arguments and the pipes it had are noted.
    OfficeOptions Options = StandInOffice(Scratch, "dying-office", R"(#!/bin/bash
dir=$(dirname "$0")
echo "$@" > "$dir/args"
args=()
for a in "$@"; do
  case $a in
    --accept=pipe,name=*) name=${a#--accept=pipe,name=}; name=${name%%;*}-decoy
                          a="--accept=pipe,name=$name;urp;StarOffice.ComponentContext" ;;
  esac
  args+=("$a")
done
decoy=/tmp/OSL_PIPE_$(id -u)_$name
for attempt in 1 2 3; do
  /usr/lib/libreoffice/program/soffice.bin "${args[@]}" &
  office=$!
  while kill -0 $office 2>/dev/null && [ ! -S "$decoy" ]; do sleep 0.05; done
  [ -S "$decoy" ] && break
done
ls /tmp/OSL_PIPE_$(id -u)_SingleOfficeIPC_* > "$dir/pipes"
kill -9 $office
wait $office
rm -f "$decoy"
exit 3
)");
    {
        LibreOfficeBridge Bridge(Options);
        ExpectOfficeError([&] { Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt"); },
                          "ended while starting with exit code 3");
    }
    const std::string Args = ReadAll(Scratch + "args");
    const auto From = Args.find("file://"), To = Args.find(' ', From);
    ASSERT_NE(From, std::string::npos) << Args;
    const std::string Pipe = SingleInstancePipePath(Args.substr(From, To - From));
    EXPECT_NE(ReadAll(Scratch + "pipes").find(Pipe + "\n"), std::string::npos) << "the office never made " << Pipe;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Pipe))) << Pipe << " was left behind";
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

// The office runs in other folders than ours and is told its paths as URLs: a
// relative TMPDIR is made absolute first.
TEST(OfficeProcessTest, ARelativeTmpdirIsMadeAbsolute) {
    const std::string Scratch = FreshFolder("relative");
    const fs::path Was = fs::current_path();
    const char* OldTmp = std::getenv("TMPDIR");
    const std::string Saved = OldTmp ? OldTmp : "";
    fs::current_path(Scratch);
    ::setenv("TMPDIR", "relative-tmp", 1);
    fs::create_directories("relative-tmp");
    OfficeOptions Options;
    Options.Program = "/bin/true";
    {
        OfficeProcess Process(Options);
        Process.Start();
        EXPECT_TRUE(Process.PrivateFolder().starts_with(Scratch + "relative-tmp/vellora-office-"))
            << Process.PrivateFolder();
        Process.Stop();
    }
    if (OldTmp)
        ::setenv("TMPDIR", Saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    fs::current_path(Was);
    fs::remove_all(Scratch);
}

// A temporary folder the office's files cannot be written in is named in one
// sentence that says so.
TEST(OfficeProcessTest, AnUnwritableTmpdirIsReportedAsSuch) {
    const char* OldTmp = std::getenv("TMPDIR");
    const std::string Saved = OldTmp ? OldTmp : "";
    // Even root may make no folder in /sys.
    ::setenv("TMPDIR", "/sys", 1);
    OfficeOptions Options;
    Options.Program = "/bin/true";
    LibreOfficeBridge Bridge(Options);
    try {
        Bridge.Start();
        ADD_FAILURE() << "started";
    } catch (const OfficeError& E) {
        EXPECT_STREQ(E.what(), "Cannot start the office: the temporary folder /sys is not writable");
    }
    if (OldTmp)
        ::setenv("TMPDIR", Saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(OfficeProcessTest, AnOfficeThatCannotRunIsReported) {
    const std::string Scratch = FreshFolder("missing");
    OfficeOptions Options;
    Options.Program = Scratch + "no-such-office";
    Options.RootFolder = Scratch + "office/";
    LibreOfficeBridge Bridge(Options);
    ExpectOfficeError([&] { Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt"); },
                      "ended while starting with exit code 127");
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

// An office that crashes as it starts is started once more; one that crashes again
// is reported with its signal, and leaves no run folder behind.
TEST(OfficeProcessTest, AnOfficeCrashingAsItStartsGetsOneMoreStart) {
    const struct {
        const char* Name;
        int Crashes;
        bool Converts;
    } Cases[] = {{"crashes once", 1, true}, {"crashes every time", 100, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Scratch = FreshFolder("crash");
        OfficeOptions Options = StandInOffice(Scratch, "crashing-office",
                                              "#!/bin/sh\nd=\"$(dirname \"$0\")\"\necho started >> \"$d/starts\"\n"
                                              "if [ \"$(wc -l < \"$d/starts\")\" -le " +
                                                  std::to_string(Case.Crashes) +
                                                  " ]; then ulimit -c 0; kill -SEGV $$; fi\n"
                                                  "exec " VELLORA_LO_PROGRAM_DIR "/soffice.bin \"$@\"\n");
        {
            LibreOfficeBridge Bridge(Options);
            if (Case.Converts)
                EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
            else
                ExpectOfficeError([&] { Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt"); },
                                  "ended while starting, killed by signal 11");
        }
        EXPECT_EQ(ReadAll(Scratch + "starts"), "started\nstarted\n");
        EXPECT_TRUE(NoRunFolders(Options.RootFolder));
        fs::remove_all(Scratch);
    }
}

// A stopped office answers nothing: the watchdog must kill it, the call must fail
// with a clear message, and the next call must bring up a new office.
TEST(OfficeProcessTest, HungAndCrashedOfficesAreKilledReportedAndReplaced) {
    const std::string Scratch = FreshFolder("hung");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    LibreOfficeBridge Bridge(Options);
    auto Presentation = Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt");
    const int Hung = Bridge.OfficePid();
    ASSERT_GT(Hung, 0);
    // Short only once the office is up: its first start on a machine may be slow.
    Bridge.SetCallTimeout(1500ms);
    ::kill(Hung, SIGSTOP);
    ExpectOfficeError([&] { Presentation->ExportSlide(1, Scratch + "a.jpg", 100, 75); },
                      "The office did not answer within 1.5 seconds while exporting slide 1 of " + OfficeFixtures +
                          "slides4.ppt; it was stopped (set VELLORA_OFFICE_TIMEOUT=seconds to allow more)");
    EXPECT_FALSE(ProcessAlive(Hung));
    Presentation.reset();
    Bridge.SetCallTimeout(OfficeOptions{}.CallTimeout);

    Presentation = Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt");
    const int Crashed = Bridge.OfficePid();
    ASSERT_GT(Crashed, 0);
    EXPECT_NE(Crashed, Hung);
    ::kill(Crashed, SIGKILL);
    ExpectOfficeError([&] { Presentation->SlideCount(); }, "ended unexpectedly while counting");
    Presentation.reset();
    EXPECT_EQ(Bridge.OpenPresentation(OfficeFixtures + "slides4.ppt")->SlideCount(), 4);
    const int Last = Bridge.OfficePid();
    Bridge.Shutdown();
    EXPECT_FALSE(ProcessAlive(Last));
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

// The watchdog measures a lack of progress, not the time a call takes: an office
// that keeps reporting progress runs on past the limit, one that stops is killed.
TEST(OfficeProcessTest, TheWatchdogWaitsWhileTheOfficeReportsProgress) {
    const std::string Scratch = FreshFolder("progress");
    OfficeOptions Options = StandInOffice(Scratch, "busy-office", "#!/bin/sh\nexec sleep 300\n");
    OfficeProcess Process(Options);
    Process.Start();
    {
        OfficeProcess::Deadline Limit(Process, 1s);
        for (int I = 0; I < 30; ++I) {
            std::this_thread::sleep_for(100ms);
            Process.NoteProgress();
        }
        EXPECT_FALSE(Limit.TimedOut());
        EXPECT_TRUE(Process.IsRunning());
        EXPECT_TRUE(Process.WaitForExit(60s));
        EXPECT_TRUE(Limit.TimedOut());
    }
    Process.Stop();
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

// Asked to, the watchdog takes an office's writing (an export growing) as progress:
// the limit starts again while it writes and runs out once it stops. Otherwise
// writing is no sign of life.
TEST(OfficeProcessTest, TheWatchdogWaitsWhileTheOfficeWritesWhenAskedTo) {
    struct Case {
        OfficeProcess::Moving Shown;
        bool OutlivesTheLimit;
    };
    for (const Case& C :
         {Case{OfficeProcess::Moving::ReportingOrWriting, true}, Case{OfficeProcess::Moving::Reporting, false}}) {
        SCOPED_TRACE(C.OutlivesTheLimit ? "writing counts" : "writing does not count");
        const std::string Scratch = FreshFolder("writing");
        // Writes a line every tenth of a second for four seconds, then stalls.
        OfficeOptions Options =
            StandInOffice(Scratch, "writing-office",
                          "#!/bin/sh\ni=0\nwhile [ $i -lt 40 ]; do echo line; sleep 0.1; i=$((i+1)); done >\"$0.out\"\n"
                          "exec sleep 300\n");
        OfficeProcess Process(Options);
        Process.Start();
        ASSERT_TRUE(Process.WritingCanBeWatched());
        {
            OfficeProcess::Deadline Limit(Process, 1500ms, C.Shown);
            std::this_thread::sleep_for(3s);
            EXPECT_EQ(Limit.TimedOut(), !C.OutlivesTheLimit);
            EXPECT_EQ(Process.IsRunning(), C.OutlivesTheLimit);
            EXPECT_TRUE(Process.WaitForExit(60s));
            EXPECT_TRUE(Limit.TimedOut());
        }
        Process.Stop();
        EXPECT_TRUE(NoRunFolders(Options.RootFolder));
        fs::remove_all(Scratch);
    }
}

// A document may outlive the office it was opened in: one that ended and was
// replaced, or one the bridge shut down on its way out. Closing it then must
// touch nothing of the new office nor anything already freed.
TEST(OfficeProcessTest, ADocumentOutlivingItsOfficeClosesSafely) {
    const std::string Scratch = FreshFolder("outlive");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    auto Bridge = std::make_unique<LibreOfficeBridge>(Options);
    auto Old = Bridge->OpenPresentation(OfficeFixtures + "slides1.ppt");
    const int Ended = Bridge->OfficePid();
    ASSERT_GT(Ended, 0);
    ::kill(Ended, SIGKILL);
    while (ProcessAlive(Bridge->OfficePid())) std::this_thread::sleep_for(10ms);
    auto New = Bridge->OpenPresentation(OfficeFixtures + "slides4.ppt");
    const auto Began = std::chrono::steady_clock::now();
    Old.reset();
    // Waiting on the new office would take a whole call limit; a loaded machine may
    // take a few seconds anyway.
    EXPECT_LT(std::chrono::steady_clock::now() - Began, 10s) << "closing waited on the new office";
    EXPECT_EQ(New->SlideCount(), 4);
    Bridge.reset();
    New.reset();
    EXPECT_TRUE(NoRunFolders(Options.RootFolder));
    fs::remove_all(Scratch);
}

TEST(OfficeProcessTest, SweepRemovesOnlyFoldersNoRunHolds) {
    const std::string Root = FreshFolder("sweep");
    fs::create_directories(Root + "run-stale");
    WriteAll(Root + "run-stale/lock", "");
    WriteAll(Root + "run-stale/office.pid", "999999999");
    fs::create_directories(Root + "run-live");
    const int Held = ::open((Root + "run-live/lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(Held, LOCK_EX), 0);
    const std::string StalePipe = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_vellora_run-stale";
    WriteAll(StalePipe, "");
    fs::create_directories(Root + "unrelated");
    // Folders still being built: by a run killed after locking it, by a living run,
    // and one too young to have its lock yet.
    fs::create_directories(Root + "new-run-killed/profile");
    WriteAll(Root + "new-run-killed/lock", "");
    fs::create_directories(Root + "new-run-building");
    const int Building = ::open((Root + "new-run-building/lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(Building, LOCK_EX), 0);
    fs::create_directories(Root + "new-run-young");

    OfficeProcess::SweepLeftovers(Root);
    EXPECT_FALSE(fs::exists(Root + "run-stale"));
    EXPECT_FALSE(fs::exists(StalePipe));
    EXPECT_TRUE(fs::exists(Root + "run-live"));
    EXPECT_TRUE(fs::exists(Root + "unrelated"));
    EXPECT_FALSE(fs::exists(Root + "new-run-killed"));
    EXPECT_TRUE(fs::exists(Root + "new-run-building"));
    EXPECT_TRUE(fs::exists(Root + "new-run-young"));
    ::close(Held);
    ::close(Building);
    fs::remove_all(Root);
}

// A Unix socket bound at Path, listening; close the descriptor and the file
// stays behind with nothing holding it, as a killed office leaves its pipes.
int ListenAt(const std::string& Path) {
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (Fd < 0 || Path.size() >= sizeof Address.sun_path) return -1;
    Path.copy(Address.sun_path, Path.size());
    if (::bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0 || ::listen(Fd, 1) != 0) {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

bool IsSocket(const std::string& Path) {
    struct stat Info {};
    return ::lstat(Path.c_str(), &Info) == 0 && S_ISSOCK(Info.st_mode);
}

std::string OurPipe(const std::string& Name) {
    return "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + Name;
}

// The office leaves a pipe in /tmp for every profile it ran with, and a killed
// one never removes it: ours go when our office stops, however it ended, while
// a pipe no office of ours held stays.
TEST(OfficeProcessTest, TheOfficesPipesInTmpGoWithIt) {
    const std::string Scratch = FreshFolder("pipes");
    const std::string Unrelated = OurPipe("SingleOfficeIPC_vellora-test-" + std::to_string(::getpid()));
    std::filesystem::remove(Unrelated);
    const int Planted = ListenAt(Unrelated);
    ASSERT_GE(Planted, 0);
    ::close(Planted);

    for (const bool Killed : {false, true}) {
        SCOPED_TRACE(Killed ? "office killed" : "office asked to end");
        OfficeOptions Options;
        Options.RootFolder = Scratch + "office/";
        // In a namespace of its own the office keeps its pipes in a /tmp of its own.
        Options.OwnNetworkNamespace = false;
        auto Bridge = std::make_unique<LibreOfficeBridge>(Options);
        EXPECT_EQ(Bridge->OpenPresentation(OfficeFixtures + "slides1.ppt")->SlideCount(), 1);
        std::vector<std::string> Pipes;
        for (const auto& E : fs::directory_iterator(Options.RootFolder))
            if (E.path().filename().string().starts_with("run-")) Pipes = RecordedPipes(E.path().string() + "/pipes");
        const auto Single = std::find_if(Pipes.begin(), Pipes.end(), [](const std::string& P) {
            return P.starts_with(OurPipe("SingleOfficeIPC_"));
        });
        EXPECT_NE(Single, Pipes.end()) << "the office's own pipe was not found";
        for (const auto& Pipe : Pipes) EXPECT_TRUE(IsSocket(Pipe)) << Pipe;
        // The name known before the office started is the one it listens on.
        const auto Listening = ListeningPipesOf(Bridge->OfficePid());
        std::string RunFolder;
        for (const auto& E : fs::directory_iterator(Options.RootFolder))
            if (E.path().filename().string().starts_with("run-")) RunFolder = E.path().string();
        EXPECT_NE(
            std::find(Listening.begin(), Listening.end(), SingleInstancePipePath("file://" + RunFolder + "/profile")),
            Listening.end());

        if (Killed) {
            const int Pid = Bridge->OfficePid();
            ASSERT_GT(Pid, 0);
            ::kill(Pid, SIGKILL);
            while (ProcessAlive(Bridge->OfficePid())) std::this_thread::sleep_for(10ms);
        }
        Bridge.reset();
        for (const auto& Pipe : Pipes) EXPECT_FALSE(fs::exists(fs::symlink_status(Pipe))) << Pipe << " was left behind";
        EXPECT_TRUE(IsSocket(Unrelated));
    }
    fs::remove(Unrelated);
    fs::remove_all(Scratch);
}

// A dead run's recorded pipes go only when each is still ours by name, still a
// socket and held by no one: a recorded path is never trusted further.
TEST(OfficeProcessTest, SweepRemovesOnlyTheDeadRunsUnheldPipes) {
    const std::string Root = FreshFolder("sweep-pipes");
    const std::string Tag = "vellora-test-" + std::to_string(::getpid()) + "-";
    struct Case {
        std::string Path;
        enum { Socket, HeldSocket, PlainFile } Kind;
        bool Removed;
    };
    const Case Cases[] = {
        {OurPipe("SingleOfficeIPC_" + Tag + "dead"), Case::Socket, true},
        {OurPipe("SingleOfficeIPC_" + Tag + "held"), Case::HeldSocket, false},
        {OurPipe("SingleOfficeIPC_" + Tag + "file"), Case::PlainFile, false},
        {Root + "OSL_PIPE_" + std::to_string(::getuid()) + "_" + Tag + "elsewhere", Case::Socket, false},
    };
    std::vector<int> Held;
    std::string Record;
    for (const auto& C : Cases) {
        fs::remove(C.Path);
        if (C.Kind == Case::PlainFile) {
            WriteAll(C.Path, "");
        } else {
            const int Fd = ListenAt(C.Path);
            ASSERT_GE(Fd, 0) << C.Path;
            if (C.Kind == Case::HeldSocket)
                Held.push_back(Fd);
            else
                ::close(Fd);
        }
        Record += C.Path + "\n";
    }
    fs::create_directories(Root + "run-dead");
    WriteAll(Root + "run-dead/lock", "");
    WriteAll(Root + "run-dead/pipes", Record);

    OfficeProcess::SweepLeftovers(Root);
    EXPECT_FALSE(fs::exists(Root + "run-dead"));
    for (const auto& C : Cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(C.Path)), !C.Removed) << C.Path;
        fs::remove(C.Path);
    }
    for (const int Fd : Held) ::close(Fd);
    fs::remove_all(Root);
}

// Starts Args as a child and waits until it runs that program, so its command
// line is the one a sweep will read.
pid_t SpawnChild(std::vector<std::string> Args) {
    auto Argv = CStrings(Args);
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        ::execv(Argv[0], Argv.data());
        ::_exit(127);
    }
    const std::string Cmdline = "/proc/" + std::to_string(Pid) + "/cmdline";
    const auto Until = std::chrono::steady_clock::now() + 5s;
    while (!ReadAll(Cmdline).starts_with(Args[0]) && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(5ms);
    return Pid;
}

// Waits up to Limit for Pid, a child of ours, to end and reaps it; its wait
// status, or -1 while it still runs.
int EndedWithin(pid_t Pid, std::chrono::seconds Limit) {
    const auto Until = std::chrono::steady_clock::now() + Limit;
    int Status = 0;
    do {
        if (::waitpid(Pid, &Status, WNOHANG) == Pid) return Status;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < Until);
    return -1;
}

// A dead run's office is killed only when its command line names that run's
// folder or pipe: a pid since reused by anyone else's process is left alone,
// even one whose command line names a pipe that merely begins like the run's.
TEST(OfficeProcessTest, SweepKillsOnlyTheOfficeOfTheDeadRun) {
    const std::string Root = FreshFolder("sweep-kill");
    fs::create_directories(Root + "elsewhere");
    struct Case {
        std::string Run;
        std::vector<std::string> Args;
        bool Killed;
    };
    const Case Cases[] = {
        {"run-profile", {"/usr/bin/tail", "-f", Root + "run-profile/profile.log"}, true},
        {"run-piped", {"/usr/bin/tail", "-f", Root + "elsewhere/--accept=pipe,name=vellora_run-piped;urp"}, true},
        {"run-reused", {"/bin/sleep", "300"}, false},
        {"run-prefix", {"/usr/bin/tail", "-f", Root + "elsewhere/--accept=pipe,name=vellora_run-prefix2;urp"}, false},
    };
    std::vector<pid_t> Pids;
    for (const auto& C : Cases) {
        fs::create_directories(Root + C.Run);
        WriteAll(Root + C.Run + "/lock", "");
        if (C.Args[0].ends_with("tail")) WriteAll(C.Args.back(), "");
        Pids.push_back(SpawnChild(C.Args));
        ASSERT_GT(Pids.back(), 0);
        WriteAll(Root + C.Run + "/office.pid", std::to_string(Pids.back()));
    }

    OfficeProcess::SweepLeftovers(Root);
    for (std::size_t I = 0; I < Pids.size(); ++I) {
        SCOPED_TRACE(Cases[I].Run);
        const int Status = EndedWithin(Pids[I], Cases[I].Killed ? 5s : 0s);
        if (Cases[I].Killed)
            EXPECT_TRUE(Status != -1 && WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
        else
            EXPECT_EQ(Status, -1) << "a process not of the dead run was killed";
        EXPECT_FALSE(fs::exists(Root + Cases[I].Run));
        // Only children not reaped above are ended here, so no reused pid is hit.
        if (Status == -1) {
            ::kill(Pids[I], SIGKILL);
            ::waitpid(Pids[I], nullptr, 0);
        }
    }
    fs::remove_all(Root);
}

// The root and each run's folder are ours alone even under the widest umask.
TEST(OfficeProcessTest, PrivateFoldersAreClosedWhateverTheUmask) {
    const std::string Scratch = FreshFolder("umask");
    OfficeOptions Options;
    Options.Program = "/bin/true";
    Options.RootFolder = Scratch + "office/";
    OfficeProcess Process(Options);
    const mode_t Was = ::umask(0);
    Process.Start();
    ::umask(Was);
    for (const std::string& Folder : {Options.RootFolder, Process.PrivateFolder()}) {
        SCOPED_TRACE(Folder);
        EXPECT_EQ(fs::status(Folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    Process.Stop();
    fs::remove_all(Scratch);
}

TEST(OfficeProcessTest, RefusesARootFolderThatIsALink) {
    const std::string Scratch = FreshFolder("link");
    fs::create_directories(Scratch + "elsewhere");
    fs::create_directory_symlink(Scratch + "elsewhere", Scratch + "office");
    OfficeOptions Options;
    Options.RootFolder = Scratch + "office/";
    LibreOfficeBridge Bridge(Options);
    ExpectOfficeError([&] { Bridge.OpenPresentation(OfficeFixtures + "slides1.ppt"); },
                      "Cannot use the office's private folder");
    EXPECT_TRUE(fs::is_empty(Scratch + "elsewhere"));
    fs::remove_all(Scratch);
}

TEST(OfficeOptionsTest, TimeLimitFromTheEnvironment) {
    ::unsetenv("VELLORA_OFFICE_TIMEOUT");
    EXPECT_EQ(OfficeOptionsFromEnvironment().CallTimeout, OfficeOptions{}.CallTimeout);
    ::setenv("VELLORA_OFFICE_TIMEOUT", "7", 1);
    EXPECT_EQ(OfficeOptionsFromEnvironment().StartTimeout, 7s);
    EXPECT_EQ(OfficeOptionsFromEnvironment().CallTimeout, 7s);
    for (const char* Bad : {"0", "-3", "2.5", "7s", "3601", "99999999999999999999"}) {
        ::setenv("VELLORA_OFFICE_TIMEOUT", Bad, 1);
        EXPECT_THROW(OfficeOptionsFromEnvironment(), OfficeError) << Bad;
    }
    ::unsetenv("VELLORA_OFFICE_TIMEOUT");
}

} // namespace
} // namespace vellora::test
