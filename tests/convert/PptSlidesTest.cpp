// SPDX-License-Identifier: GPL-3.0-or-later
// The PowerPoint driver with a stand-in office: slide files, layout, watermark per
// page, progress, and what a failure leaves behind.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PptPdfContent.h"
#include "convert/ConvertErrors.h"
#include "convert/SharedSlideExport.h"
#include "convert/SlideLayout.h"
#include "convert/SlidesDriver.h"
#include "convert/Watermark.h"
#include "platform/image/JpegEncoder.h"
#include "support/PdfTestSupport.h"
#include "support/Recorders.h"

namespace vellora {
namespace {
namespace fs = std::filesystem;
using test::LinesEndingWith;
using test::PageContents;

struct Export {
    int Slide, W, H;
};

// What a stand-in deck is like beyond its slide count.
struct DeckShape {
    SlideSize Size;          // 4:3 unless a test says otherwise
    std::vector<int> Hidden; // slide numbers
    // With Words, each slide has the word "WordN" and asking for it is logged as an
    // export of slide -N; WordsLeftOut makes the words cost more than the pictures.
    bool Words = false;
    bool WordsLeftOut = false;
};

// Slides as solid JPEG pictures of the asked size; FailOnSlide > 0 makes that
// slide's export fail like a dying office, FailOnClose the closing.
class StandInPresentation final : public IPresentation {
public:
    StandInPresentation(int Slides, int FailOnSlide, bool FailOnClose, std::vector<Export>& Log, DeckShape Shape = {},
                        std::function<void(int)> BeforeExport = {})
        : Slides_(Slides), FailOnSlide_(FailOnSlide), FailOnClose_(FailOnClose), Log_(Log), Shape_(std::move(Shape)),
          BeforeExport_(std::move(BeforeExport)) {}
    int SlideCount() override { return Slides_; }
    SlideSize Size() override { return Shape_.Size; }
    bool IsHidden(int Index) override {
        return std::find(Shape_.Hidden.begin(), Shape_.Hidden.end(), Index) != Shape_.Hidden.end();
    }
    void ExportSlide(int Index, const std::string& Path, int W, int H) override {
        if (BeforeExport_) BeforeExport_(Index);
        Log_.push_back({Index, W, H});
        if (Index == FailOnSlide_) throw OfficeError("The office ended unexpectedly while exporting slide");
        Picture P;
        P.Width = W;
        P.Height = H;
        P.Rgb.assign(static_cast<std::size_t>(W) * H * 3, static_cast<std::uint8_t>(30 * Index));
        std::FILE* Out = std::fopen(Path.c_str(), "wb");
        ASSERT_NE(Out, nullptr);
        EncodeJpeg(P, 75, Out, Path);
        std::fclose(Out);
    }
    PageWords SlideWords(int Index) override {
        if (!Shape_.Words) return {};
        Log_.push_back({-Index, 0, 0});
        if (Shape_.WordsLeftOut) throw OfficeWordsLeftOutError("The words of the deck were left out");
        return {720, 540, {{"Word" + std::to_string(Index), 100, 100, 200, 40, false}}};
    }
    DocumentNavigation Navigation() override {
        if (Shape_.WordsLeftOut) throw OfficeWordsLeftOutError("The words of the deck were left out");
        return {};
    }
    void Close() override {
        if (FailOnClose_) throw OfficeError("The office ended unexpectedly while closing the presentation");
    }

private:
    int Slides_, FailOnSlide_;
    bool FailOnClose_;
    std::vector<Export>& Log_;
    DeckShape Shape_;
    std::function<void(int)> BeforeExport_;
};

class StandInOffice final : public IOfficeBridge {
public:
    int Slides = 1;
    int FailOnSlide = 0;
    bool FailOnClose = false;
    DeckShape Shape;
    std::vector<Export> Exports;
    // Called before each slide's export, on the thread that uses this office.
    std::function<void(int)> BeforeExport;
    bool FailOnOpen = false;
    std::atomic<int> Opened = 0;
    std::unique_ptr<IPresentation> OpenPresentation(const std::string&) override {
        ++Opened;
        if (FailOnOpen) throw OfficeError("The second office could not start");
        return std::make_unique<StandInPresentation>(Slides, FailOnSlide, FailOnClose, Exports, Shape, BeforeExport);
    }
    void Shutdown() override {}
};

class RecordingProgress final : public IProgress {
public:
    std::string Calls;
    void ProgressStart(int Steps) override { Calls += "start " + std::to_string(Steps) + ";"; }
    bool ProgressStep(int Delta) override {
        Calls += std::to_string(Delta);
        return false;
    }
    void ProgressEnd() override { Calls += ";end"; }
};

// Outline components 1, 2, 3, 4, ... so every stamp's colour is known.
class CountingColors final : public IStrokeColorSource {
public:
    int NextComponent() override { return ++Last; }
    int Last = 0;
};

class PptSlidesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root_ = fs::temp_directory_path().string() + "/vellora-ppt-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(Root_);
        Context_.WorkFolder = Root_ + "work/";
        Context_.Office = &Office_;
        Context_.Progress = &Progress_;
        Context_.StrokeColors = &Colors_;
        Options_.WatermarkSource = [this] { return Watermark_; };
        fs::create_directories(Context_.WorkFolder);
        Target_ = Root_ + "out.pdf";
        WriteSource();
    }
    void TearDown() override { fs::remove_all(Root_); }
    void WriteSource() { std::ofstream(Root_ + "deck.ppt") << "stand-in"; }
    bool WorkFolderEmpty() const { return fs::is_empty(Context_.WorkFolder); }
    void Convert(int SlidesPerPage) {
        Options_.SlidesPerPage = SlidesPerPage;
        ConvertPresentation(Root_ + "deck.ppt", Target_, Options_, Context_);
    }

    std::string Root_, Target_;
    StandInOffice Office_;
    RecordingProgress Progress_;
    CountingColors Colors_;
    WatermarkControls Watermark_;
    ConversionContext Context_;
    ConversionOptions Options_;
};

// Every slides-per-page value on one full page: picture size and the two "cm"
// lines of every slide (translation to the cell's lower-left corner, then size).
TEST_F(PptSlidesTest, PlacesEveryCellOfEveryGrid) {
    struct Case {
        int N;
        std::vector<std::string> Cm;
    };
    const Case Cases[] = {
        {1, {"1 0 0 1 61 27.5 cm", "720 0 0 540 0 0 cm"}},
        {2, {"1 0 0 1 281 326.6667 cm", "280 0 0 210 0 0 cm", "1 0 0 1 281 58.3333 cm", "280 0 0 210 0 0 cm"}},
        {3,
         {"1 0 0 1 155.5 405 cm", "220 0 0 165 0 0 cm", "1 0 0 1 155.5 215 cm", "220 0 0 165 0 0 cm",
          "1 0 0 1 155.5 25 cm", "220 0 0 165 0 0 cm"}},
        {4,
         {"1 0 0 1 94 326.6667 cm", "280 0 0 210 0 0 cm", "1 0 0 1 468 326.6667 cm", "280 0 0 210 0 0 cm",
          "1 0 0 1 94 58.3333 cm", "280 0 0 210 0 0 cm", "1 0 0 1 468 58.3333 cm", "280 0 0 210 0 0 cm"}},
        {6,
         {"1 0 0 1 134 405 cm", "220 0 0 165 0 0 cm", "1 0 0 1 488 405 cm", "220 0 0 165 0 0 cm", "1 0 0 1 134 215 cm",
          "220 0 0 165 0 0 cm", "1 0 0 1 488 215 cm", "220 0 0 165 0 0 cm", "1 0 0 1 134 25 cm", "220 0 0 165 0 0 cm",
          "1 0 0 1 488 25 cm", "220 0 0 165 0 0 cm"}},
        {9,
         {"1 0 0 1 45.5 405 cm", "220 0 0 165 0 0 cm", "1 0 0 1 311 405 cm", "220 0 0 165 0 0 cm",
          "1 0 0 1 576.5 405 cm", "220 0 0 165 0 0 cm", "1 0 0 1 45.5 215 cm", "220 0 0 165 0 0 cm",
          "1 0 0 1 311 215 cm", "220 0 0 165 0 0 cm", "1 0 0 1 576.5 215 cm", "220 0 0 165 0 0 cm",
          "1 0 0 1 45.5 25 cm", "220 0 0 165 0 0 cm", "1 0 0 1 311 25 cm", "220 0 0 165 0 0 cm", "1 0 0 1 576.5 25 cm",
          "220 0 0 165 0 0 cm"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE("N = " + std::to_string(C.N));
        Office_.Slides = C.N;
        Office_.Exports.clear();
        Convert(C.N);
        int W = 0, H = 0;
        GetSlideImageSize(C.N, W, H);
        ASSERT_EQ(Office_.Exports.size(), static_cast<std::size_t>(C.N));
        for (const Export& E : Office_.Exports) EXPECT_EQ(std::make_pair(E.W, E.H), std::make_pair(W, H));
        const auto Pages = PageContents(Target_);
        ASSERT_EQ(Pages.size(), 1u);
        EXPECT_EQ(LinesEndingWith(Pages[0], " cm"), C.Cm);
        EXPECT_TRUE(test::QpdfAccepts(Target_));
        EXPECT_TRUE(WorkFolderEmpty());
        fs::remove(Target_);
    }
}

// Slides that are not 4:3 are exported as large as their cell allows at their own
// proportions and centred in it: a 16:9 slide fills the cell's width, a portrait
// one its height. (4:3 slides fill the whole cell, as above.)
TEST_F(PptSlidesTest, SlidesKeepTheirProportionsCentredInTheirCells) {
    struct Case {
        const char* Name;
        SlideSize Size;
        int N;
        std::pair<int, int> Exported;
        std::vector<std::string> Cm;
    };
    const Case Cases[] = {
        {"16:9, one a page", {960, 540}, 1, {720, 405}, {"1 0 0 1 61 95 cm", "720 0 0 405 0 0 cm"}},
        {"16:9, four a page",
         {960, 540},
         4,
         {280, 158},
         {"1 0 0 1 94 352.6667 cm", "280 0 0 158 0 0 cm", "1 0 0 1 468 352.6667 cm", "280 0 0 158 0 0 cm",
          "1 0 0 1 94 84.3333 cm", "280 0 0 158 0 0 cm", "1 0 0 1 468 84.3333 cm", "280 0 0 158 0 0 cm"}},
        {"16:10, three a page (the column at a quarter)",
         {1152, 720},
         3,
         {220, 138},
         {"1 0 0 1 155.5 418.5 cm", "220 0 0 138 0 0 cm", "1 0 0 1 155.5 228.5 cm", "220 0 0 138 0 0 cm",
          "1 0 0 1 155.5 38.5 cm", "220 0 0 138 0 0 cm"}},
        {"portrait, one a page", {540, 720}, 1, {405, 540}, {"1 0 0 1 218.5 27.5 cm", "405 0 0 540 0 0 cm"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Office_.Slides = C.N;
        Office_.Shape.Size = C.Size;
        Office_.Exports.clear();
        Convert(C.N);
        ASSERT_EQ(Office_.Exports.size(), static_cast<std::size_t>(C.N));
        for (const Export& E : Office_.Exports) EXPECT_EQ(std::make_pair(E.W, E.H), C.Exported);
        const auto Pages = PageContents(Target_);
        ASSERT_EQ(Pages.size(), 1u);
        EXPECT_EQ(LinesEndingWith(Pages[0], " cm"), C.Cm);
        EXPECT_TRUE(test::QpdfAccepts(Target_));
        fs::remove(Target_);
    }
}

// Hidden slides are left out unless asked for; the slide files are numbered in
// the order converted and the progress counts what is converted.
TEST_F(PptSlidesTest, HiddenSlidesAreLeftOutUnlessAskedFor) {
    Office_.Slides = 5;
    Office_.Shape.Hidden = {2, 5};
    struct Case {
        bool Include;
        std::vector<int> Exported;
        const char* Progress;
    };
    const Case Cases[] = {{false, {1, 3, 4}, "start 6;111111;end"}, {true, {1, 2, 3, 4, 5}, "start 10;1111111111;end"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Include ? "included" : "left out");
        Options_.HiddenSlides = C.Include;
        Office_.Exports.clear();
        Progress_.Calls.clear();
        Convert(1);
        std::vector<int> Exported;
        for (const Export& E : Office_.Exports) Exported.push_back(E.Slide);
        EXPECT_EQ(Exported, C.Exported);
        EXPECT_EQ(PageContents(Target_).size(), C.Exported.size());
        EXPECT_EQ(Progress_.Calls, C.Progress);
        EXPECT_TRUE(WorkFolderEmpty());
        fs::remove(Target_);
    }
}

TEST_F(PptSlidesTest, SevenSlidesThreeToAPageMakeThreePagesEachStampedOnce) {
    Office_.Slides = 7;
    Watermark_.Text = "DRAFT";
    Convert(3);
    EXPECT_TRUE(test::QpdfAccepts(Target_));
    const auto Pages = PageContents(Target_);
    ASSERT_EQ(Pages.size(), 3u);
    const std::size_t SlidesOn[] = {3, 3, 1};
    for (std::size_t P = 0; P < 3; ++P) {
        EXPECT_EQ(LinesEndingWith(Pages[P], " Do").size(), SlidesOn[P]) << "page " << P + 1;
        EXPECT_EQ(LinesEndingWith(Pages[P], " Tj").size() + LinesEndingWith(Pages[P], " TJ").size(), 1u)
            << "page " << P + 1;
        // The stamp comes after the page's pictures, so it lies on top of them.
        std::size_t LastPicture = 0, Text = 0;
        for (std::size_t L = 0; L < Pages[P].size(); ++L) {
            if (Pages[P][L].ends_with(" Do")) LastPicture = L;
            if (Pages[P][L].ends_with(" Tj")) Text = L;
        }
        EXPECT_GT(Text, LastPicture) << "page " << P + 1;
    }
    // A fresh outline colour for every stamp.
    EXPECT_EQ(LinesEndingWith(Pages[0], " RG"), std::vector<std::string>{"0.0039 0.0078 0.0117 RG"});
    EXPECT_EQ(LinesEndingWith(Pages[2], " RG"), std::vector<std::string>{"0.0273 0.0313 0.0352 RG"});
    EXPECT_EQ(Progress_.Calls, "start 14;11111111111111;end");
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(PptSlidesTest, APresentationWithoutSlidesGivesOneStampedEmptyPage) {
    Office_.Slides = 0;
    Watermark_.Text = "DRAFT";
    Convert(4);
    EXPECT_TRUE(test::QpdfAccepts(Target_));
    const auto Pages = PageContents(Target_);
    ASSERT_EQ(Pages.size(), 1u);
    EXPECT_TRUE(LinesEndingWith(Pages[0], " Do").empty());
    EXPECT_EQ(LinesEndingWith(Pages[0], " Tf").size(), 1u);
    EXPECT_EQ(Progress_.Calls, "start 0;;end");
}

TEST_F(PptSlidesTest, SlideFilesAreDeletedAsTheyArePlaced) {
    Office_.Slides = 3;
    {
        ProgressScope Progress(&Progress_);
        const ExportedSlides Slides =
            TmyPowerPoint(Context_, Progress).ExportSlides(Root_ + "deck.ppt", 220, 165, false);
        ASSERT_EQ(Slides.Files.size(), 3u);
        for (int I = 1; I <= 3; ++I)
            EXPECT_EQ(Slides.Files[static_cast<std::size_t>(I - 1)],
                      Context_.WorkFolder + "ppt" + std::to_string(I) + ".jpg");
        for (const std::string& File : Slides.Files) EXPECT_TRUE(fs::exists(File));
        EXPECT_TRUE(Slides.Words.empty());
        // A missing slide file fails in the image loader; the target is abandoned.
        // Another picture in the folder is no slide: the layout places what it is handed.
        fs::remove(Context_.WorkFolder + "ppt2.jpg");
        std::ofstream(Context_.WorkFolder + "other.JPG") << "x";
        Options_.SlidesPerPage = 9;
        EXPECT_ANY_THROW(BuildSlidesPDF(Target_, Slides, 220, 165, Options_, Context_, Progress));
    }
    EXPECT_FALSE(fs::exists(Context_.WorkFolder + "ppt1.jpg"));
    EXPECT_TRUE(fs::exists(Context_.WorkFolder + "ppt3.jpg"));
    EXPECT_FALSE(fs::exists(Target_));
    EXPECT_EQ(Progress_.Calls, "start 6;1111;end");
}

TEST_F(PptSlidesTest, AFailedExportEndsTheProgressAndWritesNoTarget) {
    Office_.Slides = 4;
    Office_.FailOnSlide = 3;
    EXPECT_THROW(Convert(4), OfficeError);
    EXPECT_FALSE(fs::exists(Target_));
    EXPECT_EQ(Progress_.Calls, "start 8;11;end");

    // Closing the presentation is part of the export too.
    Office_.FailOnSlide = 0;
    Office_.FailOnClose = true;
    Progress_.Calls.clear();
    EXPECT_THROW(Convert(4), OfficeError);
    EXPECT_FALSE(fs::exists(Target_));
    EXPECT_EQ(Progress_.Calls, "start 8;1111;end");
}

// The words are asked for once every picture is made, which sets what they may cost;
// words that cost more leave the pictures as they are and say so once.
TEST_F(PptSlidesTest, WordsCostingMoreThanThePicturesAreLeftOutSayingSo) {
    for (const bool LeftOut : {false, true}) {
        SCOPED_TRACE(LeftOut ? "left out" : "kept");
        Office_.Slides = 3;
        Office_.Shape.Words = true;
        Office_.Shape.WordsLeftOut = LeftOut;
        Office_.Exports.clear();
        test::RecordingPrompt Prompt;
        Context_.Prompt = &Prompt;
        ProgressScope Progress(&Progress_);
        const ExportedSlides Slides =
            TmyPowerPoint(Context_, Progress).ExportSlides(Root_ + "deck.ppt", 220, 165, true, true);
        ASSERT_EQ(Slides.Files.size(), 3u);
        std::vector<int> Asked;
        for (const Export& E : Office_.Exports) Asked.push_back(E.Slide);
        // Given up with the links, the words are not asked for.
        const std::vector<int> Wanted = LeftOut ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2, 3, -1, -2, -3};
        EXPECT_EQ(Asked, Wanted);
        Options_.SlidesPerPage = 1;
        BuildSlidesPDF(Target_, Slides, 220, 165, Options_, Context_, Progress);
        EXPECT_TRUE(test::QpdfAccepts(Target_));
        EXPECT_EQ(PageContents(Target_).size(), 3u);
        const std::string TextFile = Root_ + "text.txt";
        ASSERT_EQ(test::RunProgram({"pdftotext", Target_, TextFile}), 0);
        const std::string Text = test::FlatText(test::ReadFile(TextFile));
        if (LeftOut) {
            EXPECT_EQ(Text, "");
            EXPECT_EQ(Prompt.Told, std::vector<std::string>{"The words of the deck were left out"});
        } else {
            EXPECT_EQ(Text, "Word1 Word2 Word3");
            EXPECT_TRUE(Prompt.Told.empty());
        }
        Context_.Prompt = nullptr;
        fs::remove(Target_);
    }
}

// A long deck shared between two offices: the first office works from the front,
// the second from the back, each slide made once into the file of its place, and
// the PDF is the one a single office makes. Only the first office is asked for
// the words, once every picture is made.
class SharedDeckTest : public PptSlidesTest {
protected:
    static constexpr int Slides = SharedDeckMinSlides + 10;
    void SetUp() override {
        PptSlidesTest::SetUp();
        static_assert(Slides > SharedDeckMinSlides);
        for (StandInOffice* Office : {&Office_, &Second_}) {
            Office->Slides = Slides;
            Office->Shape.Words = true;
        }
        Context_.Clock = test::FixedTime;
        Options_.TextLayer = true;
    }
    // The PDF of the deck, its stamps' colours counted from 1 as in every run.
    std::string ConvertedBytes() {
        Colors_.Last = 0;
        Convert(4);
        const std::string Pdf = test::ReadFile(Target_);
        fs::remove(Target_);
        return Pdf;
    }
    // Holds the first office at slide Slide until the second has begun Begun exports
    // or has given up, so the second surely takes a share.
    void HoldFirstUntilSecondBegan(int Slide, int Begun) {
        Office_.BeforeExport = [this, Slide, Begun](int Index) {
            if (Index != Slide) return;
            for (int Wait = 0; Wait < 60000 && SecondBegun_ < Begun && !SecondGaveUp(); ++Wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        Second_.BeforeExport = [this](int) { ++SecondBegun_; };
    }
    bool SecondGaveUp() const { return Second_.FailOnOpen && Second_.Opened > 0; }
    static std::vector<int> SlidesOf(const StandInOffice& Office) {
        std::vector<int> Numbers;
        for (const Export& E : Office.Exports) Numbers.push_back(E.Slide);
        return Numbers;
    }

    StandInOffice Second_;
    std::atomic<int> SecondBegun_ = 0;
};

TEST_F(SharedDeckTest, TwoOfficesMakeTheBytesOfOne) {
    const std::string OneOffice = ConvertedBytes();
    Office_.Exports.clear();
    Progress_.Calls.clear();
    Context_.SecondOffice = &Second_;
    HoldFirstUntilSecondBegan(1, 3);
    EXPECT_TRUE(ConvertedBytes() == OneOffice) << "the bytes differ";
    EXPECT_TRUE(WorkFolderEmpty());

    const std::vector<int> First = SlidesOf(Office_), Second = SlidesOf(Second_);
    const auto Pictures = static_cast<std::size_t>(std::find(First.begin(), First.end(), -1) - First.begin());
    ASSERT_GE(Second.size(), 3u);
    ASSERT_EQ(Pictures + Second.size(), static_cast<std::size_t>(Slides));
    std::vector<int> Expected;
    for (int I = 1; I <= static_cast<int>(Pictures); ++I) Expected.push_back(I); // pictures from the front
    for (int I = 1; I <= Slides; ++I) Expected.push_back(-I);                    // then every slide's words
    EXPECT_EQ(First, Expected);
    Expected.clear();
    for (int I = Slides; I > static_cast<int>(Pictures); --I) Expected.push_back(I);
    EXPECT_EQ(Second, Expected) << "the second office works from the back and is not asked for words";
    EXPECT_EQ(Progress_.Calls, "start " + std::to_string(2 * Slides) + ";" + std::string(2 * Slides, '1') + ";end");
}

// A failure in either office's share fails the conversion with that office's own
// sentence and leaves no target; a second office that cannot open the deck leaves
// every picture to the first; a deck at the threshold never starts the second.
TEST_F(SharedDeckTest, FailuresAndShortDecks) {
    const std::string OneOffice = ConvertedBytes();
    struct Case {
        const char* Name;
        int FirstFails, SecondFails;
        bool SecondCannotOpen;
        int Slides;
        const char* Error; // empty: converted, with the bytes of one office
        int SecondOpened;
    };
    const Case Cases[] = {
        {"second fails on one slide", 0, Slides - 5, false, Slides,
         "The office ended unexpectedly while exporting slide", 1},
        {"first fails on one slide", 2, 0, false, Slides, "The office ended unexpectedly while exporting slide", 1},
        {"second cannot open the deck", 0, 0, true, Slides, "", 1},
        {"a deck at the threshold", 0, 0, false, SharedDeckMinSlides, "", 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Office_.FailOnSlide = C.FirstFails;
        Second_.FailOnSlide = C.SecondFails;
        Second_.FailOnOpen = C.SecondCannotOpen;
        Office_.Slides = Second_.Slides = C.Slides;
        Office_.Exports.clear();
        Second_.Exports.clear();
        Second_.Opened = 0;
        SecondBegun_ = 0;
        Progress_.Calls.clear();
        Context_.SecondOffice = &Second_;
        // The second reaches slide Slides - 5 as its sixth; the first fails only once the second works.
        HoldFirstUntilSecondBegan(C.FirstFails ? C.FirstFails : 1, C.SecondFails ? 6 : 1);
        if (C.Slides == SharedDeckMinSlides) Office_.BeforeExport = {};
        if (*C.Error) {
            try {
                Convert(4);
                ADD_FAILURE() << "the conversion went on";
            } catch (const OfficeError& E) {
                EXPECT_STREQ(E.what(), C.Error);
            }
            EXPECT_FALSE(fs::exists(Target_));
            EXPECT_TRUE(Progress_.Calls.ends_with(";end")) << Progress_.Calls;
            for (const auto& E : fs::directory_iterator(Context_.WorkFolder)) fs::remove(E.path());
        } else {
            const std::string Pdf = ConvertedBytes();
            if (C.Slides == Slides) {
                EXPECT_TRUE(Pdf == OneOffice) << "the bytes differ";
            }
            EXPECT_EQ(SlidesOf(Office_).size(), 2u * static_cast<std::size_t>(C.Slides))
                << "every picture and word by the first office";
            EXPECT_TRUE(Second_.Exports.empty());
        }
        EXPECT_EQ(Second_.Opened, C.SecondOpened);
    }
}

TEST_F(PptSlidesTest, WithoutAnOfficeTheConversionSaysSo) {
    Context_.Office = nullptr;
    EXPECT_THROW(Convert(4), EConvertError);
}

} // namespace
} // namespace vellora
