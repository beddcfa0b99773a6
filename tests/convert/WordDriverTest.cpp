// SPDX-License-Identifier: GPL-3.0-or-later
// The Word driver against a stand-in office: placement, pictures, watermark,
// progress, clean-up after failures, and the running-Word guard.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csetjmp>
#include <deque>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "StandInXdgOpen.h"
#include "convert/Watermark.h"
#include "convert/WordDriver.h"
#include "convert/WordGuard.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "support/PdfTestSupport.h"
#include "support/Recorders.h"
#include "support/WordStandIn.h"

namespace vellora::test {
namespace {

namespace fs = std::filesystem;

// The page content streams of a file written without compression, in page order.
std::vector<std::string> PageContents(const std::string& Pdf) {
    std::vector<std::string> Out;
    static const std::regex Stream("<</Length \\d+\r\n>>\r\nstream\r\n(q\r\n[\\s\\S]*?)endstream");
    for (std::sregex_iterator I(Pdf.begin(), Pdf.end(), Stream), End; I != End; ++I) Out.push_back((*I)[1]);
    return Out;
}

std::vector<std::string> MediaBoxes(const std::string& Pdf) {
    std::vector<std::string> Out;
    static const std::regex Box("/MediaBox \\[0 0 (\\d+ \\d+)\\]");
    for (std::sregex_iterator I(Pdf.begin(), Pdf.end(), Box), End; I != End; ++I) Out.push_back((*I)[1]);
    return Out;
}

int Count(const std::string& Text, const std::string& Part) {
    int N = 0;
    for (auto At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++N;
    return N;
}

// Decodes a whole JPEG file with libjpeg; returns its size, or {-1, -1} when broken.
std::pair<int, int> DecodeJpeg(const std::string& Path) {
    struct Error {
        jpeg_error_mgr Manager;
        std::jmp_buf Back;
    };
    const std::string Bytes = ReadFile(Path);
    if (Bytes.empty()) return {-1, -1};
    jpeg_decompress_struct Info{};
    Error E{};
    Info.err = jpeg_std_error(&E.Manager);
    E.Manager.error_exit = [](j_common_ptr C) { std::longjmp(reinterpret_cast<Error*>(C->err)->Back, 1); };
    if (setjmp(E.Back)) {
        jpeg_destroy_decompress(&Info);
        return {-1, -1};
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size());
    jpeg_read_header(&Info, TRUE);
    jpeg_start_decompress(&Info);
    std::vector<unsigned char> Row(static_cast<std::size_t>(Info.output_width) * Info.output_components);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW R = Row.data();
        jpeg_read_scanlines(&Info, &R, 1);
    }
    jpeg_finish_decompress(&Info);
    const std::pair<int, int> Size{static_cast<int>(Info.output_width), static_cast<int>(Info.output_height)};
    jpeg_destroy_decompress(&Info);
    return Size;
}

class WordDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Context_.WorkFolder = Dir_.File("work") + "/";
        // The conversion job makes the working folder; the driver only writes into it.
        fs::create_directories(Context_.WorkFolder);
        Context_.Progress = &Progress_;
        Context_.Prompt = &Prompt_;
        Context_.Office = &Office_;
        Options_.WatermarkSource = [] {
            WatermarkControls W;
            W.Text = "STAMP";
            return W;
        };
        Source_ = Dir_.File("sections.doc");
        WriteFile(Source_, "stand-in");
        Office_.Documents[Source_] = {Portrait(), Landscape(), Portrait(108)};
        Target_ = Dir_.File("out.pdf");
    }

    std::unique_ptr<TMyWord> Open() {
        auto Word = std::make_unique<TMyWord>(Office_, Options_, Context_, false);
        Word->CreatePDFDocument = [] {
            auto Doc = std::make_unique<TPDFDocument>(FixedTime);
            Quiet(*Doc);
            return Doc;
        };
        Word->OpenDocument(Source_, true);
        return Word;
    }

    // The target passes qpdf and holds the portrait, landscape and portrait pages,
    // each opening with its picture's placement, the watermark once on top of it.
    void ExpectPagesPlacing(const std::vector<std::string>& Placements) {
        const std::string Pdf = ReadFile(Target_);
        EXPECT_EQ(QpdfProblems(Dir_, Target_), "");
        EXPECT_EQ(MediaBoxes(Pdf), (std::vector<std::string>{"595 842", "842 595", "595 842"}));
        const auto Contents = PageContents(Pdf);
        ASSERT_EQ(Contents.size(), Placements.size());
        for (std::size_t I = 0; I < Placements.size(); ++I) {
            SCOPED_TRACE("page " + std::to_string(I + 1));
            EXPECT_EQ(Contents[I].substr(0, Placements[I].size()), Placements[I]);
            EXPECT_EQ(Count(Contents[I], "STAMP"), 1);
            EXPECT_GT(Contents[I].find("STAMP"), Contents[I].find("Do"));
        }
    }

    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> Names;
        std::error_code Ec;
        for (const auto& E : fs::directory_iterator(Context_.WorkFolder, Ec)) Names.push_back(E.path().filename());
        return Names;
    }

    TempDir Dir_;
    StandInOffice Office_;
    RecordingProgress Progress_;
    RecordingPrompt Prompt_;
    ConversionContext Context_;
    ConversionOptions Options_;
    std::string Source_, Target_;
};

// A4 with 72-point margins: text width Trunc(451.3) = 451, Word's picture 0.8 of
// the 96-per-inch text area (602 x 931 -> 481 x 744), its text area and band drawn
// at (52, 52), 491 wide and Trunc(451 * 744 / 481) + 40 = 737 high. The whole page
// is pictured at that scale (491 / 491.3 across, 737 / 737.9 down), so it starts a
// hair inside the PDF page's corner; its picture has the text-area picture's
// density (583 x 849 pixels). The landscape page turns its PDF page; the header
// page's text starts at 108, so its text area is drawn at 88, below the header.
TEST_F(WordDriverTest, ClipboardPlacesEachPageInsideItsMargins) {
    Open()->ExportByClipboard(Target_);

    ExpectPagesPlacing({
        "q\r\nq\r\n1 0 0 1 0.0318 1.0634 cm\r\n594.9365 0 0 840.8732 0 0 cm\r\n/Im0 Do\r\nQ\r\n",
        "q\r\nq\r\n1 0 0 1 0.0634 1.1376 cm\r\n840.8732 0 0 593.7248 0 0 cm\r\n/Im1 Do\r\nQ\r\n",
        "q\r\nq\r\n1 0 0 1 0.0318 1.0667 cm\r\n594.9365 0 0 840.8205 0 0 cm\r\n/Im2 Do\r\nQ\r\n",
    });
    struct Asked {
        int Index, Width, Height;
        double X, Y, AreaWidth, AreaHeight;
    };
    // The whole page each time.
    const Asked Pictures[] = {
        {1, 583, 849, 0, 0, A4W, A4H}, {2, 849, 583, 0, 0, A4H, A4W}, {3, 583, 847, 0, 0, A4W, A4H}};
    ASSERT_EQ(Office_.Log.Pictures.size(), std::size(Pictures));
    for (std::size_t I = 0; I < std::size(Pictures); ++I) {
        SCOPED_TRACE("page " + std::to_string(I + 1));
        const auto& P = Office_.Log.Pictures[I];
        const Asked& E = Pictures[I];
        EXPECT_EQ(std::make_tuple(P.Index, P.Width, P.Height), std::make_tuple(E.Index, E.Width, E.Height));
        EXPECT_NEAR(P.X, E.X, 1e-4);
        EXPECT_NEAR(P.Y, E.Y, 1e-4);
        EXPECT_NEAR(P.AreaWidth, E.AreaWidth, 1e-4);
        EXPECT_NEAR(P.AreaHeight, E.AreaHeight, 1e-4);
    }
    EXPECT_EQ(Progress_.Calls, (std::vector<std::string>{"start 3", "step 1", "step 1", "step 1", "end"}));
    EXPECT_EQ(Office_.Log.Closed, 1);
    // The pictures go from memory into the PDF: no working file is written.
    EXPECT_TRUE(WorkFiles().empty());
}

// The capture rectangle of a 1280 x 1024 screen is 460 x 899; every whole-page
// picture is drawn at (20, 10) at the page's size and its file deleted.
TEST_F(WordDriverTest, ScreenCapturePicturesWholePages) {
    Options_.Screen = {1280, 1024};
    auto Word = Open();
    Word->ExportByScreen(Target_);

    ExpectPagesPlacing({
        "q\r\nq\r\n1 0 0 1 20 -10 cm\r\n595 0 0 842 0 0 cm\r\n/Im0 Do\r\nQ\r\n",
        "q\r\nq\r\n1 0 0 1 20 -10 cm\r\n842 0 0 595 0 0 cm\r\n/Im1 Do\r\nQ\r\n",
        "q\r\nq\r\n1 0 0 1 20 -10 cm\r\n595 0 0 842 0 0 cm\r\n/Im2 Do\r\nQ\r\n",
    });
    ASSERT_EQ(Office_.Log.Pictures.size(), 3u);
    for (const auto& P : Office_.Log.Pictures) {
        EXPECT_TRUE(P.WholePage);
        EXPECT_EQ(P.Width, 460);
        EXPECT_EQ(P.Height, 899);
    }
    EXPECT_TRUE(WorkFiles().empty());
}

// The words a page gives land where its picture shows them, through the picture's
// own placement and scale; the header above the text area is on the picture and
// in the layer, a word beyond the PDF page's edge is left out of both, and without
// the layer the page carries no text at all.
TEST_F(WordDriverTest, TextLayerFollowsThePicturesPlacement) {
    struct Box {
        std::string Text;
        double XMin, YMin, XMax, YMax;
    };
    auto Extracted = [&] {
        const std::string Html = Dir_.File("words.html");
        EXPECT_EQ(RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8", Target_, Html}), 0);
        const std::string Text = ReadFile(Html);
        std::vector<Box> Words;
        static const std::regex Word(
            R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
        for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Word); It != std::sregex_iterator(); ++It)
            if ((*It)[5] != "STAMP") // the watermark's own text
                Words.push_back(
                    {(*It)[5], std::stod((*It)[1]), std::stod((*It)[2]), std::stod((*It)[3]), std::stod((*It)[4])});
        return Words;
    };
    Office_.Documents[Source_] = {Portrait()};
    Office_.Words = {A4W, A4H, {{"Header", 72, 24, 80, 12}, {"Inside", 72, 72, 100, 20}, {"Edge", 590, 400, 40, 10}}};
    struct Case {
        const char* Name;
        bool Screen;
        std::vector<Box> Wanted;
    };
    // Clipboard: the text area and band, 491.3 x 737.9 points from (52, 52), drawn
    // 491 x 737 at (52, 52), the rest of the page at that scale. Screen: the whole
    // page, 595.3 x 841.9, drawn 595 x 842 at (20, 10).
    const Case Cases[] = {
        {"clipboard", false, {{"Header", 71.99, 24.03, 151.94, 36.02}, {"Inside", 71.99, 71.98, 171.93, 91.95}}},
        {"whole page", true, {{"Header", 91.96, 34.0, 171.92, 46.0}, {"Inside", 91.96, 82.0, 191.91, 102.0}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (const bool Layer : {true, false}) {
            Options_.TextLayer = Layer;
            auto Word = Open();
            if (C.Screen)
                Word->ExportByScreen(Target_);
            else
                Word->ExportByClipboard(Target_);
            Word.reset();
            EXPECT_EQ(QpdfProblems(Dir_, Target_), "");
            const std::vector<Box> Found = Extracted();
            if (!Layer) {
                EXPECT_TRUE(Found.empty());
                EXPECT_EQ(ReadFile(Target_).find("3 Tr"), std::string::npos);
                continue;
            }
            ASSERT_EQ(Found.size(), C.Wanted.size());
            for (std::size_t I = 0; I < Found.size(); ++I) {
                EXPECT_EQ(Found[I].Text, C.Wanted[I].Text);
                EXPECT_NEAR(Found[I].XMin, C.Wanted[I].XMin, 1.5);
                EXPECT_NEAR(Found[I].YMin, C.Wanted[I].YMin, 1.5);
                EXPECT_NEAR(Found[I].XMax, C.Wanted[I].XMax, 1.5);
                EXPECT_NEAR(Found[I].YMax, C.Wanted[I].YMax, 1.5);
            }
        }
    }
}

TEST_F(WordDriverTest, QualityExtremesGiveValidJpegs) {
    Office_.Documents[Source_] = {Portrait()};
    std::map<int, std::string> Pictures;
    for (int Quality : {1, 100}) {
        Options_.ExportQuality = Quality;
        Open()->ExportByClipboard(Target_);
        EXPECT_EQ(QpdfProblems(Dir_, Target_), "");
        // The page's JPEG as the PDF holds it, unchanged: a baseline picture libjpeg reads.
        const std::string Prefix = Dir_.File("q" + std::to_string(Quality));
        ASSERT_EQ(RunProgram({"pdfimages", "-j", Target_, Prefix}), 0);
        const std::string Picture = Prefix + "-000.jpg";
        EXPECT_EQ(DecodeJpeg(Picture), std::make_pair(583, 849)) << "quality " << Quality;
        Pictures[Quality] = ReadFile(Picture);
        EXPECT_FALSE(Pictures[Quality].empty());
        fs::remove(Target_);
    }
    EXPECT_NE(Pictures[1], Pictures[100]);
}

// Every stamp takes its outline colour from the conversion's colour source.
TEST_F(WordDriverTest, StampsTakeTheirOutlineColourFromTheContext) {
    // Outline components 1, 2, 3, ...; outlives the fixture's context.
    static class CountingColors final : public IStrokeColorSource {
    public:
        int NextComponent() override { return ++Last; }
        int Last = 0;
    } Colors;
    Context_.StrokeColors = &Colors;
    for (bool Screen : {false, true}) {
        SCOPED_TRACE(Screen ? "screen" : "clipboard");
        Colors.Last = 0;
        auto Word = Open();
        Screen ? Word->ExportByScreen(Target_) : Word->ExportByClipboard(Target_);
        const auto Contents = PageContents(ReadFile(Target_));
        ASSERT_EQ(Contents.size(), 3u);
        EXPECT_NE(Contents[0].find("\r\n0.0039 0.0078 0.0117 RG\r\n"), std::string::npos);
        EXPECT_NE(Contents[2].find("\r\n0.0273 0.0313 0.0352 RG\r\n"), std::string::npos);
        fs::remove(Target_);
    }
}

// The finished PDF is opened when asked; a viewer that cannot be started is told to
// the user, and the PDF stays.
TEST_F(WordDriverTest, OpeningTheResultReportsTheShellsFailure) {
    Office_.Documents[Source_] = {Portrait()};
    const StandInXdgOpen Opener(Dir_.File("bin"), "exit 2");
    Options_.OpenAfterConversion = true;
    TMyWord Word(Office_, Options_, Context_, false);
    Word.OpenDocument(Source_, true);
    Word.ExportByClipboard(Target_);
    EXPECT_EQ(Prompt_.Told, std::vector<std::string>{"Open File " + Target_ + ": ERROR_FILE_NOT_FOUND！"});
    EXPECT_TRUE(fs::exists(Target_));
}

// A failure after the target was created leaves no target, closes the document and
// ends the progress display, for both methods.
TEST_F(WordDriverTest, FailureLeavesNoTarget) {
    for (bool Screen : {false, true}) {
        SCOPED_TRACE(Screen ? "screen" : "clipboard");
        Office_.FailOnPicture = 2;
        Office_.Log = {};
        Progress_.Calls.clear();
        auto Word = Open();
        EXPECT_THROW(Screen ? Word->ExportByScreen(Target_) : Word->ExportByClipboard(Target_), OfficeError);
        EXPECT_FALSE(fs::exists(Target_));
        ASSERT_FALSE(Progress_.Calls.empty());
        EXPECT_EQ(Progress_.Calls.back(), "end");
        if (!Screen) {
            EXPECT_EQ(Office_.Log.Closed, 1);
        }
        Word.reset();
        EXPECT_EQ(Office_.Log.Closed, 1);
    }
}

// Pages pictured on worker threads, finishing out of order, give the very bytes
// one thread gives, by both methods and with the text layer, however many workers
// the context asks for; a page that fails there fails the conversion with its own
// message and leaves no target.
TEST_F(WordDriverTest, WorkerThreadsGiveTheBytesOfOneThread) {
    std::vector<TextPageSetup> Pages;
    for (int I = 0; I < 24; ++I) Pages.push_back(I % 3 == 1 ? Landscape() : Portrait(72 + 3 * I));
    Office_.Documents[Source_] = Pages;
    Office_.Words = {A4W, A4H, {{"Inside", 72, 72, 100, 20}, {"Header", 72, 24, 80, 12}}};
    // The stamps' colours, random by default, stay the same from run to run.
    static class OneColour final : public IStrokeColorSource {
        int NextComponent() override { return 128; }
    } Colours;
    Context_.StrokeColors = &Colours;
    for (const bool Screen : {false, true}) {
        SCOPED_TRACE(Screen ? "screen" : "clipboard");
        const auto Convert = [&](bool Threaded) {
            Office_.Threaded = Threaded;
            auto Word = Open();
            Screen ? Word->ExportByScreen(Target_) : Word->ExportByClipboard(Target_);
            const std::string Pdf = ReadFile(Target_);
            fs::remove(Target_);
            return Pdf;
        };
        const std::string OneThread = Convert(false);
        ASSERT_EQ(Count(OneThread, "/Subtype /Image"), 24);
        EXPECT_TRUE(Convert(true) == OneThread) << "the bytes differ";
        for (const int Workers : {1, 3}) {
            Context_.PageWorkers = Workers;
            Office_.Log.Renderers = 0;
            EXPECT_TRUE(Convert(true) == OneThread) << "the bytes differ with " << Workers << " workers";
            EXPECT_EQ(Office_.Log.Renderers, Workers);
        }
        Context_.PageWorkers = 0;

        Office_.FailOnPicture = 17;
        Office_.Threaded = true;
        auto Word = Open();
        try {
            Screen ? Word->ExportByScreen(Target_) : Word->ExportByClipboard(Target_);
            ADD_FAILURE() << "page 17 failed and the conversion went on";
        } catch (const OfficeError& E) {
            EXPECT_STREQ(E.what(), "The stand-in office failed on page 17");
        }
        EXPECT_FALSE(fs::exists(Target_));
        EXPECT_TRUE(WorkFiles().empty());
        Office_.FailOnPicture = 0;
    }
}

TEST_F(WordDriverTest, RefusesWhatCannotBePictured) {
    // Screens too small for the fixed capture rectangle, or too large for a picture.
    for (ScreenSize S : {ScreenSize{459, 768}, ScreenSize{1024, 125}, ScreenSize{0, 0}, ScreenSize{20001, 768},
                         ScreenSize{1024, 20126}, ScreenSize{100000, 100000}}) {
        Options_.Screen = S;
        auto Word = Open();
        try {
            Word->ExportByScreen(Target_);
            ADD_FAILURE() << S.Width << " x " << S.Height << " taken";
        } catch (const std::runtime_error& E) {
            EXPECT_EQ(E.what(), "A screen of " + std::to_string(S.Width) + " x " + std::to_string(S.Height) +
                                    " pixels is outside the sizes the screen method takes (460 x 126 to 20000 x "
                                    "20125)");
        }
        EXPECT_FALSE(fs::exists(Target_));
    }
    // Saving before any page was copied.
    {
        auto Word = Open();
        int W = 0, H = 0;
        EXPECT_THROW(Word->SaveClipboardPageImage(Dir_.File("x.jpg"), W, H), std::runtime_error);
    }
    // No document open.
    TMyWord Unopened(Office_, Options_, Context_, false);
    EXPECT_THROW(Unopened.ExportByClipboard(Target_), OfficeError);
    EXPECT_FALSE(fs::exists(Target_));
    // A source the office refuses.
    EXPECT_THROW(Unopened.OpenDocument(Dir_.File("other.doc"), true), OfficeError);
}

// SaveClipboardPageImage writes a bitmap for a ".bmp" name in any case, JPEG
// otherwise: the whole page (583 x 849) at the scale of Word's text-area picture,
// whose size (481 x 744) it returns.
TEST_F(WordDriverTest, SavesBitmapsForBmpNames) {
    auto Word = Open();
    float PW, PH, L, T, R, B;
    bool Landscape;
    Word->CopyPageAsPicture(1, PW, PH, L, T, R, B, Landscape);
    EXPECT_FLOAT_EQ(PW, 595.3f);
    EXPECT_FALSE(Landscape);
    const std::pair<std::string, bool> Names[] = {
        {"page.bmp", true}, {"page.BMP", true}, {"page.jpg", false}, {"page.bmp.jpg", false}, {"page", false}};
    for (const auto& [Name, Bitmap] : Names) {
        SCOPED_TRACE(Name);
        int W = 0, H = 0;
        Word->SaveClipboardPageImage(Dir_.File(Name), W, H);
        EXPECT_EQ(W, 481);
        EXPECT_EQ(H, 744);
        const std::string Bytes = ReadFile(Dir_.File(Name));
        if (Bitmap) {
            // 54 header bytes, then rows of 583 * 3 bytes padded to 1752.
            EXPECT_EQ(Bytes.substr(0, 2), "BM");
            EXPECT_EQ(Bytes.size(), 54u + 1752u * 849u);
        } else {
            EXPECT_EQ(DecodeJpeg(Dir_.File(Name)), std::make_pair(583, 849));
        }
    }
}

// The guard's two messages and the kill, for each state of a running Word.
TEST(WordGuardTest, TellsThenAsksThenEndsWord) {
    const std::string Notice = "Word Has been in operation, please Save yourself files, shut down word";
    const std::string Question = "Word has been in operation, whether to need to program management closed word";
    struct Case {
        std::string Name;
        std::deque<bool> Running; // answers of successive IsRunning calls
        bool Answer;
        bool Result;
        bool Told, Asked, Killed;
    };
    const Case Cases[] = {
        {"not running", {false, false}, true, true, false, false, false},
        {"closed after the notice", {true, false}, true, true, true, false, false},
        {"still running, OK", {true, true}, true, true, true, true, true},
        {"still running, Cancel", {true, true}, false, false, true, true, false},
        {"started after the notice", {false, true}, true, true, false, true, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        RecordingPrompt P;
        P.Answer = C.Answer;
        std::deque<bool> Running = C.Running;
        std::vector<std::string> Checked, Killed;
        WordProcessOps Ops{[&](const std::string& N) {
                               Checked.push_back(N);
                               const bool R = Running.front();
                               Running.pop_front();
                               return R;
                           },
                           [&](const std::string& N) {
                               Killed.push_back(N);
                               return true;
                           }};
        EXPECT_EQ(CheckWordNotRunning(P, Ops), C.Result);
        EXPECT_EQ(Checked, (std::vector<std::string>{"winword.exe", "winword.exe"}));
        EXPECT_EQ(P.Told, C.Told ? std::vector<std::string>{Notice} : std::vector<std::string>{});
        EXPECT_EQ(P.Asked, C.Asked ? std::vector<std::string>{Question + "|" + Question} : std::vector<std::string>{});
        EXPECT_EQ(Killed, C.Killed ? std::vector<std::string>{"winword.exe"} : std::vector<std::string>{});
    }
}

// The real process checks: a program named winword.exe is found and, on OK, ended.
TEST(WordGuardTest, EndsARealWinwordProcessOnOk) {
    TempDir Dir;
    const std::string Fake = Dir.File("winword.exe");
    fs::copy_file("/bin/sleep", Fake);
    const auto Start = [&] {
        pid_t Pid = 0;
        char* Argv[] = {const_cast<char*>(Fake.c_str()), const_cast<char*>("30"), nullptr};
        EXPECT_EQ(posix_spawn(&Pid, Fake.c_str(), nullptr, nullptr, Argv, environ), 0);
        return Pid;
    };
    const auto Reaped = [](pid_t Pid) {
        for (int I = 0; I < 100; ++I) {
            int Status = 0;
            if (::waitpid(Pid, &Status, WNOHANG) == Pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    RecordingPrompt P;
    P.Answer = false;
    const pid_t Kept = Start();
    EXPECT_FALSE(CheckWordNotRunning(P));
    EXPECT_EQ(::kill(Kept, 0), 0);
    ::kill(Kept, SIGKILL);
    ASSERT_TRUE(Reaped(Kept));

    P.Answer = true;
    const pid_t Ended = Start();
    EXPECT_TRUE(CheckWordNotRunning(P));
    EXPECT_TRUE(Reaped(Ended));
    EXPECT_EQ(P.Told.size(), 2u);
}

// When our own office cannot start, ConnectWord shows its notice and the next call
// reports the failure.
TEST(WordConnectTest, ShowsTheNoWordNoticeWhenTheOfficeCannotStart) {
    TempDir Dir;
    OfficeOptions Options;
    Options.Program = Dir.File("no-such-office");
    Options.RootFolder = Dir.File("office") + "/";
    const auto Office = MakeLibreOfficeBridge(Options);
    RecordingPrompt P;
    ConversionContext Context;
    Context.Prompt = &P;
    TMyWord Word(*Office, ConversionOptions{}, Context, false);
    EXPECT_EQ(P.Told, std::vector<std::string>{"No installation word or install word version is wrong"});
    const std::string Doc = Dir.File("a.doc");
    WriteFile(Doc, "x");
    EXPECT_THROW(Word.OpenDocument(Doc, true), OfficeError);
}

// When the office is installed but its folder cannot be made, the notice says
// that and why, not that Word is missing.
TEST(WordConnectTest, SaysWhyTheOfficesFolderCannotBeMade) {
    OfficeOptions Options;
    // Even root may make no folder in /sys.
    Options.RootFolder = "/sys/vellora-office/";
    const auto Office = MakeLibreOfficeBridge(Options);
    RecordingPrompt P;
    ConversionContext Context;
    Context.Prompt = &P;
    TMyWord Word(*Office, ConversionOptions{}, Context, false);
    EXPECT_EQ(P.Told, std::vector<std::string>{
                          "Cannot start the office: the temporary folder /sys/vellora-office is not writable"});
}

} // namespace
} // namespace vellora::test
