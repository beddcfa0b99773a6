// SPDX-License-Identifier: GPL-3.0-or-later
// Word documents to PDF end to end: the real office, the driver, the PDF writer, and
// real readers (qpdf, pdftoppm) on what comes out.
#include <signal.h>

#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "convert/ConversionJob.h"
#include "support/GrayRendering.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

class SilentPrompt final : public IPrompt {
public:
    bool ConfirmBox(const std::string&, const std::string&) override { return true; }
    void ShowInformation(const std::string& Text) override { Told.push_back(Text); }
    std::vector<std::string> Told;
};

std::vector<std::string> Matches(const std::string& Text, const std::string& Pattern) {
    std::vector<std::string> Out;
    const std::regex R(Pattern);
    for (std::sregex_iterator I(Text.begin(), Text.end(), R), End; I != End; ++I) Out.push_back((*I)[1]);
    return Out;
}

// Where the first black bar of a page lies, in points: its left, right, top and
// bottom edges, measured on a rendering at Resolution pixels per inch.
struct Edges {
    double Left = -1, Right = -1, Top = -1, Bottom = -1;
};

Edges BarEdges(const Gray& Page, int Resolution) {
    Edges E;
    const double Scale = 72.0 / Resolution;
    int Top = -1, Bottom = -1;
    for (int Y = 0; Y < Page.Height; ++Y) {
        int Run = 0;
        for (int X = 0; X < Page.Width; ++X) Run += Page.Dark(X, Y);
        if (Run > Page.Width / 4) {
            if (Top < 0) Top = Y;
            Bottom = Y;
        } else if (Top >= 0) {
            break;
        }
    }
    if (Top < 0) return E;
    const int Middle = (Top + Bottom) / 2;
    int Left = 0, Right = Page.Width - 1;
    while (Left < Page.Width && !Page.Dark(Left, Middle)) ++Left;
    while (Right > 0 && !Page.Dark(Right, Middle)) --Right;
    E.Left = Left * Scale;
    E.Right = (Right + 1) * Scale;
    E.Top = Top * Scale;
    E.Bottom = (Bottom + 1) * Scale;
    return E;
}

// The placement lines ("1 0 0 1 X Y cm" and "W 0 0 H 0 0 cm") of every picture.
std::vector<std::string> Placements(const std::string& Pdf) {
    return Matches(ReadFile(Pdf), "(1 0 0 1 [-0-9.]+ [-0-9.]+ cm\r\n[0-9.]+ 0 0 [0-9.]+ 0 0 cm)");
}

// Sends the office a kill when the conversion starts on the pages of the open
// document: the office failing in the middle of a document, as it may on a file it
// cannot cope with.
class KillingProgress final : public IProgress {
public:
    explicit KillingProgress(LibreOfficeBridge& Office) : Office_(Office) {}
    void ProgressStart(int) override {
        if (!Killed_ && Office_.OfficePid() > 0) ::kill(Office_.OfficePid(), SIGKILL);
        Killed_ = true;
    }
    bool ProgressStep(int) override { return false; }
    void ProgressEnd() override {}

private:
    LibreOfficeBridge& Office_;
    bool Killed_ = false;
};

class WordToPdfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Scratch = new TempDir;
        Office = StartTestOffice(Scratch->File("office") + "/").release();
    }
    static void TearDownTestSuite() {
        delete Office;
        delete Scratch;
    }
    void SetUp() override {
        Context_.WorkFolder = Dir_.File("work") + "/";
        Context_.Prompt = &Prompt_;
        Context_.Office = Office;
        Source_ = Dir_.File("sections.doc");
        fs::copy_file(OfficeFixtures + "word-sections.doc", Source_);
    }
    // The conversion job's second half for a Word document; the checks are not the
    // point here.
    ConversionOutcome ConvertWord(const std::string& Source, const std::string& Target, bool Screen) {
        ConversionRequest Request;
        Request.Kind = ConversionKind::WordDocument;
        Request.Source = Source;
        Request.Target = Target;
        Request.Options.WordMethod = Screen ? WordMethodScreen : WordMethodClipboard;
        Request.Options.WatermarkSource = Watermark_;
        return PerformConversion(Request, Context_);
    }
    void Stamp(const std::string& Text) {
        Watermark_ = [Text] {
            WatermarkControls W;
            W.Text = Text;
            W.Font.Size = 30;
            return W;
        };
    }

    static inline TempDir* Scratch = nullptr;
    static inline LibreOfficeBridge* Office = nullptr;
    TempDir Dir_;
    SilentPrompt Prompt_;
    ConversionContext Context_;
    std::function<WatermarkControls()> Watermark_ = [] { return WatermarkControls{}; };
    std::string Source_;
};

// Portrait, landscape and header pages, by both methods: one PDF page per document
// page, the landscape one turned, the watermark once on each, a file readers accept.
TEST_F(WordToPdfTest, ConvertsEveryPageByBothMethods) {
    Stamp("WORDMARK");
    const std::string SourceBytes = ReadFile(Source_);
    for (bool Screen : {false, true}) {
        SCOPED_TRACE(Screen ? "screen" : "clipboard");
        const std::string Target = Dir_.File(Screen ? "screen.pdf" : "clipboard.pdf");
        const ConversionOutcome Out = ConvertWord(Source_, Target, Screen);
        ASSERT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
        EXPECT_EQ(QpdfProblems(Dir_, Target), "");
        const std::string Pdf = ReadFile(Target);
        EXPECT_EQ(Matches(Pdf, "/MediaBox \\[0 0 (\\d+ \\d+)\\]"),
                  (std::vector<std::string>{"595 842", "595 842", "842 595", "595 842"}));
        const auto Contents = Matches(Pdf, "stream\r\n(q\r\n[\\s\\S]*?)endstream");
        ASSERT_EQ(Contents.size(), 4u);
        for (const auto& C : Contents) EXPECT_EQ(Matches(C, "(\\(WORDMARK\\))").size(), 1u) << C;
        if (!Screen) {
            // A4 with 72-point margins: the text area drawn at (52, 52), 491 wide, the
            // whole page around it at that scale; the header page's text starts at
            // 108, so its text area is drawn at 88, below the header.
            EXPECT_NE(Contents[0].find("1 0 0 1 0.0318 1.0634 cm\r\n594.9365 0 0 840.8732 0 0 cm\r\n"),
                      std::string::npos);
            EXPECT_NE(Contents[2].find("1 0 0 1 0.0634 1.1376 cm\r\n840.8732 0 0 593.7248 0 0 cm\r\n"),
                      std::string::npos);
            EXPECT_NE(Contents[3].find("1 0 0 1 0.0318 1.0667 cm\r\n594.9365 0 0 840.8205 0 0 cm\r\n"),
                      std::string::npos);
        }
    }
    // The source is untouched and no lock file was left beside it.
    EXPECT_EQ(ReadFile(Source_), SourceBytes);
    for (const auto& E : fs::directory_iterator(Dir_.Path()))
        EXPECT_FALSE(E.path().filename().string().starts_with(".~lock")) << E.path();
}

// The rendered PDF shows the document's text where the document's margins put it:
// the picture is drawn 20 points above and left of the text area, and holds that
// band around it.
TEST_F(WordToPdfTest, RenderingShowsTheTextInTheTextArea) {
    const std::string Target = Dir_.File("render.pdf");
    ASSERT_EQ(ConvertWord(Source_, Target, false).Status, ConversionStatus::Converted);
    const Gray Page = RenderPage(Dir_, Target, 1);
    ASSERT_EQ(Page.Width, 595);
    ASSERT_EQ(Page.Height, 842);
    // The page's first line ("PAGEONE ...") at the text area's top-left corner.
    EXPECT_GT(Page.Ink(72, 72, 250, 92), 0.04);
    // Three numbered items below it, indented.
    EXPECT_GT(Page.Ink(90, 95, 250, 175), 0.02);
    // Margins and the lower page are blank.
    EXPECT_EQ(Page.Ink(0, 0, 595, 70), 0);
    EXPECT_EQ(Page.Ink(0, 0, 70, 842), 0);
    EXPECT_EQ(Page.Ink(0, 300, 595, 842), 0);

    // The header page's text starts at its 108-point top, below the header.
    const Gray Fourth = RenderPage(Dir_, Target, 4);
    EXPECT_EQ(Fourth.Ink(0, 92, 595, 106), 0);
    EXPECT_GT(Fourth.Ink(72, 108, 250, 128), 0.04);
}

// The text area lands where the document's margins put it, within a point, on A4
// and Letter pages with 72-point margins alike, and on a page with 10-point margins
// (whose picture reaches past the page's edge). Each page starts with a black bar
// as wide as its text area.
TEST_F(WordToPdfTest, TheTextAreaKeepsItsPlaceAndSize) {
    const std::string Source = Dir_.File("edges.doc");
    fs::copy_file(OfficeFixtures + "word-edges.doc", Source);
    const std::string Target = Dir_.File("edges.pdf");
    ASSERT_EQ(ConvertWord(Source, Target, false).Status, ConversionStatus::Converted);
    struct Case {
        const char* Paper;
        double Left, Right, Top;
    };
    const Case Cases[] = {{"A4", 72, 523.3, 72}, {"Letter", 72, 540, 72}, {"A4, 10-point margins", 10, 585.3, 10}};
    constexpr int Resolution = 288;
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(Cases[I].Paper);
        const Edges E = BarEdges(RenderPage(Dir_, Target, I + 1, Resolution), Resolution);
        EXPECT_NEAR(E.Left, Cases[I].Left, 1.0);
        EXPECT_NEAR(E.Right, Cases[I].Right, 1.0);
        EXPECT_NEAR(E.Top, Cases[I].Top, 1.0);
    }
}

// The pages are those of the office's own PDF export, by both methods: endnotes
// on a page of their own (a Word file sets them right after the text, as Word
// does), and no blank page where a section must start on a right page (the
// office's export leaves it out).
TEST_F(WordToPdfTest, ThePagesAreThoseOfTheOfficesOwnExport) {
    const std::pair<const char*, int> Cases[] = {
        {"word-endnotes.fodt", 2}, {"word-endnotes.doc", 1}, {"word-blank-page.fodt", 2}, {"word-blank-page.doc", 2}};
    for (const auto& [Fixture, Pages] : Cases) {
        const std::string Source = Dir_.File(Fixture);
        fs::copy_file(OfficeFixtures + Fixture, Source);
        for (bool Screen : {false, true}) {
            SCOPED_TRACE(std::string(Fixture) + (Screen ? " by screen" : " by clipboard"));
            const std::string Target = Source + (Screen ? ".screen.pdf" : ".clipboard.pdf");
            const ConversionOutcome Out = ConvertWord(Source, Target, Screen);
            ASSERT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
            EXPECT_EQ(QpdfProblems(Dir_, Target), "");
            EXPECT_EQ(Matches(ReadFile(Target), "(/Type /Page)[^s]").size(), static_cast<std::size_t>(Pages));
        }
    }
    // The endnotes are on the second page, in its picture.
    const std::string Target = Dir_.File("word-endnotes.fodt.clipboard.pdf");
    const std::string Text = Dir_.File("endnotes.txt");
    ASSERT_EQ(RunProgram({"pdftotext", "-f", "2", "-l", "2", Target, Text}), 0);
    EXPECT_NE(ReadFile(Text).find("Endnote one"), std::string::npos) << ReadFile(Text);
    EXPECT_GT(RenderPage(Dir_, Target, 2).Ink(72, 60, 300, 130), 0.01);
}

// A document in another format than .doc, made from the same flat source by the
// office, converts to the same pages and placements as its .doc twin.
TEST_F(WordToPdfTest, EveryTextFormatConvertsLikeItsDocTwin) {
    const std::string Doc = Dir_.File("twin.pdf");
    ASSERT_EQ(ConvertWord(Source_, Doc, false).Status, ConversionStatus::Converted);
    const auto Expected = Placements(Doc);
    ASSERT_EQ(Expected.size(), 4u);
    for (const char* Twin : {"word-sections.docx", "word-sections.rtf", "word-sections.odt"}) {
        SCOPED_TRACE(Twin);
        const std::string Source = Dir_.File(Twin), Target = Source + ".pdf";
        fs::copy_file(OfficeFixtures + Twin, Source);
        const ConversionOutcome Out = ConvertWord(Source, Target, false);
        ASSERT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
        EXPECT_EQ(QpdfProblems(Dir_, Target), "");
        EXPECT_EQ(Placements(Target), Expected);
    }
}

// The office failing in the middle of a document fails that document with a
// message naming it and the office; the next document converts with a new office.
TEST_F(WordToPdfTest, TheOfficeFailingOnADocumentFailsOnlyThatDocument) {
    const auto Own = StartTestOffice(Dir_.File("own-office") + "/");
    Context_.Office = Own.get();
    KillingProgress Killer(*Own);
    Context_.Progress = &Killer;
    const std::string Target = Dir_.File("killed.pdf");
    const ConversionOutcome Failed = ConvertWord(Source_, Target, false);
    EXPECT_EQ(Failed.Status, ConversionStatus::Failed);
    EXPECT_TRUE(Failed.Message.starts_with("The office ended unexpectedly while ")) << Failed.Message;
    EXPECT_NE(Failed.Message.find(Source_), std::string::npos) << Failed.Message;
    EXPECT_FALSE(fs::exists(Target));

    Context_.Progress = nullptr;
    const ConversionOutcome Next = ConvertWord(Source_, Dir_.File("next.pdf"), false);
    EXPECT_EQ(Next.Status, ConversionStatus::Converted) << Next.Message;
    EXPECT_EQ(QpdfProblems(Dir_, Dir_.File("next.pdf")), "");
}

// Files that are no readable Word document fail with a clear message, leave no
// target, and the office ends without a trace when asked.
TEST_F(WordToPdfTest, FaultsLeaveNoTargetAndNoOffice) {
    const std::string Good = ReadFile(OfficeFixtures + "word-sections.doc");
    std::string Noise(4096, '\0');
    for (std::size_t I = 0; I < Noise.size(); ++I) Noise[I] = static_cast<char>((I * 2654435761u) >> 13);
    const std::pair<std::string, std::string> Cases[] = {
        {"corrupt.doc", OverwrittenAfterHeader(Good)},
        {"random.doc", Noise},
        {"presentation.doc", FlatPresentation},
        {"protected.doc", ReadFile(OfficeFixtures + "word-protected.doc")},
    };
    const auto Own = StartTestOffice(Dir_.File("own-office") + "/");
    Context_.Office = Own.get();
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(Name);
        const std::string Path = Dir_.File(Name);
        WriteFile(Path, Bytes);
        const std::string Target = Dir_.File(Name + ".pdf");
        for (bool Screen : {false, true}) {
            SCOPED_TRACE(Screen ? "by screen" : "by clipboard");
            const ConversionOutcome Out = ConvertWord(Path, Target, Screen);
            EXPECT_EQ(Out.Status, ConversionStatus::Failed);
            EXPECT_NE(Out.Message.find(Path), std::string::npos) << Out.Message;
            EXPECT_FALSE(fs::exists(Target));
        }
        EXPECT_EQ(ReadFile(Path), Bytes);
    }
    const int Pid = Own->OfficePid();
    ASSERT_GT(Pid, 0);
    Own->Shutdown();
    EXPECT_NE(::kill(Pid, 0), 0);
    EXPECT_TRUE(Prompt_.Told.empty());
}

} // namespace
} // namespace vellora::test
