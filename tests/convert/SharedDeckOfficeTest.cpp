// SPDX-License-Identifier: GPL-3.0-or-later
// A long deck shared between two real offices: the PDF has the bytes one office
// gives, and neither office nor its private folder outlives the bridges.
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "convert/SharedSlideExport.h"
#include "convert/SlidesDriver.h"
#include "convert/Watermark.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/Recorders.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;

// A flat OpenDocument presentation of Slides slides, each a coloured background,
// a line of text and a link to the next slide, so pictures, words and links all count.
std::string LongDeck(int Slides) {
    static const char* const Colours[] = {"#ff0000", "#00c000", "#0000ff", "#ffff00", "#808080"};
    std::string Deck =
        R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
)";
    // Styles bg0 to bg4, one per colour. The 5 here has to match both the size of Colours and the
    // S % 5 that picks a slide's style below.
    for (int I = 0; I < 5; ++I)
        Deck += "<style:style style:name=\"bg" + std::to_string(I) +
                "\" style:family=\"graphic\"><style:graphic-properties draw:fill=\"solid\" draw:fill-color=\"" +
                Colours[I] + "\" draw:stroke=\"none\"/></style:style>\n";
    Deck += " </office:automatic-styles>\n <office:master-styles><style:master-page style:name=\"Default\" "
            "style:page-layout-name=\"PM1\"/></office:master-styles>\n <office:body><office:presentation>\n";
    for (int S = 1; S <= Slides; ++S) {
        // The links form a ring: with 3 slides, slide 2 points to 2 % 3 + 1 = 3 and slide 3 to 3 %
        // 3 + 1 = 1, so no link lacks a target.
        const std::string N = std::to_string(S), Next = std::to_string(S % Slides + 1);
        // The rectangle covers the whole 28 by 21 cm page and is written before the text frame,
        // since later shapes are drawn on top. Slide 5 takes bg0, slide 6 bg1.
        Deck += "<draw:page draw:name=\"Slide" + N +
                "\" draw:master-page-name=\"Default\">\n<draw:rect draw:style-name=\"bg" + std::to_string(S % 5) +
                "\" svg:x=\"0cm\" svg:y=\"0cm\" svg:width=\"28cm\" svg:height=\"21cm\"/>\n<draw:frame svg:x=\"2cm\" "
                "svg:y=\"8cm\" svg:width=\"24cm\" svg:height=\"4cm\"><draw:text-box><text:p>Slide " +
                N + " <text:a xlink:type=\"simple\" xlink:href=\"#Slide" + Next + "\">next</text:a></text:p>" +
                "</draw:text-box></draw:frame>\n</draw:page>\n";
    }
    return Deck + " </office:presentation></office:body>\n</office:document>\n";
}

// The real office behind it, counting the slide pictures it is asked for.
class CountingOffice final : public IOfficeBridge {
public:
    // Only a reference is kept, so the wrapped office has to outlive this object.
    explicit CountingOffice(IOfficeBridge& Office) : Office_(Office) {}
    // Atomic, so the count stays right when slides are exported on a thread other than the one
    // reading it.
    std::atomic<int> Pictures = 0;
    std::unique_ptr<IPresentation> OpenPresentation(const std::string& Path) override {
        return std::make_unique<Deck>(Office_.OpenPresentation(Path), Pictures);
    }
    void Start() override { Office_.Start(); }
    void Shutdown() override { Office_.Shutdown(); }

private:
    // Forwards what picture export needs and counts into the office's total, so it must not
    // outlive that office. SlideWords and Navigation are not overridden and get the interface's
    // own behaviour, which suits a second office because the words are asked of the first.
    class Deck final : public IPresentation {
    public:
        Deck(std::unique_ptr<IPresentation> Real, std::atomic<int>& Pictures)
            : Real_(std::move(Real)), Pictures_(Pictures) {}
        int SlideCount() override { return Real_->SlideCount(); }
        SlideSize Size() override { return Real_->Size(); }
        bool IsHidden(int Index) override { return Real_->IsHidden(Index); }
        void ExportSlide(int Index, const std::string& Path, int W, int H) override {
            // Counted after the real export returns, so one that throws adds nothing.
            Real_->ExportSlide(Index, Path, W, H);
            ++Pictures_;
        }
        void Close() override { Real_->Close(); }

    private:
        std::unique_ptr<IPresentation> Real_;
        std::atomic<int>& Pictures_;
    };
    IOfficeBridge& Office_;
};

bool ProcessAlive(int Pid) {
    // Signal 0 delivers nothing and only tests whether the process can be signalled. The Pid > 0
    // guard matters because kill treats 0 and negative numbers as groups of processes, and -1 is
    // what an office that never started reports.
    return Pid > 0 && ::kill(Pid, 0) == 0;
}

TEST(SharedDeckOfficeTest, TwoOfficesGiveTheBytesOfOneAndEndWithTheRun) {
    // Above the sharing threshold, since a deck of exactly SharedDeckMinSlides stays with the
    // first office.
    constexpr int Slides = SharedDeckMinSlides + 20;
    const std::string Scratch = FreshFolder("shared-deck");
    const std::string Root = Scratch + "office/", Source = Scratch + "long.fodp", Target = Scratch + "deck.pdf";
    WriteAll(Source, LongDeck(Slides));
    RecordingProgress Progress;
    ConversionContext Context;
    Context.WorkFolder = Scratch + "work/";
    fs::create_directories(Context.WorkFolder);
    Context.Progress = &Progress;
    // A fixed clock and, below, a constant stamp colour keep the two runs from differing for
    // reasons other than the sharing.
    Context.Clock = FixedTime;
    static class OneColour final : public IStrokeColorSource {
        int NextComponent() override { return 128; }
    } Colours;
    Context.StrokeColors = &Colours;
    RecordingPrompt Prompt;
    Context.Prompt = &Prompt;
    ConversionOptions Options;
    Options.SlidesPerPage = 1; // large pictures, so the second office, started beforehand, takes a share
    Options.TextLayer = true;
    Options.Links = true;
    Options.WatermarkSource = [] {
        WatermarkControls W;
        W.Text = "STAMP";
        return W;
    };
    // Declared outside the block so that the process numbers can still be checked once the bridges
    // are gone.
    int FirstPid = -1, SecondPid = -1;
    std::string OneOffice, TwoOffices;
    {
        // Both bridges end with this block. Context holds plain pointers to the offices, so no
        // conversion may run after it.
        const auto First = StartTestOffice(Root);
        const auto Second = StartTestOffice(Root);
        Context.Office = First.get();
        // One target for both: its name goes into the document's identifier.
        const auto Convert = [&] {
            // Removing the earlier result ensures that the bytes read back come from this run.
            fs::remove(Target);
            ConvertPresentation(Source, Target, Options, Context);
            return ReadAll(Target);
        };
        // The reference run has to come before SecondOffice is set.
        OneOffice = Convert();
        EXPECT_EQ(Second->OfficePid(), -1) << "unset, the second office is never started";
        CountingOffice Counted(*Second);
        Second->Start();
        Context.SecondOffice = &Counted;
        TwoOffices = Convert();
        FirstPid = First->OfficePid();
        SecondPid = Second->OfficePid();
        // A count strictly between 0 and Slides shows that both offices made pictures; without
        // that, equal bytes would say nothing about sharing.
        ASSERT_GT(Counted.Pictures, 0) << "the second office made none of the pictures";
        EXPECT_LT(Counted.Pictures, Slides);
        EXPECT_NE(FirstPid, SecondPid);
        EXPECT_TRUE(fs::is_empty(Context.WorkFolder));
    }
    // The streamed message is evaluated only on failure, when Told has an entry, so front() is
    // never called on an empty list.
    EXPECT_TRUE(Prompt.Told.empty()) << Prompt.Told.front();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole PDFs.
    EXPECT_TRUE(TwoOffices == OneOffice) << "the bytes differ: " << Scratch;
    TempDir Dir;
    EXPECT_EQ(QpdfProblems(Dir, Target), "");
    const std::string TextFile = Scratch + "deck.txt";
    ASSERT_EQ(RunProgram({"pdftotext", Target, TextFile}), 0);
    const std::string Text = FlatText(ReadAll(TextFile));
    for (const int S : {1, Slides / 2, Slides})
        EXPECT_NE(Text.find("Slide " + std::to_string(S) + " next"), std::string::npos) << Text;
    EXPECT_FALSE(ProcessAlive(FirstPid));
    EXPECT_FALSE(ProcessAlive(SecondPid)) << "the second office outlived its bridge";
    std::error_code Ec;
    EXPECT_TRUE(!fs::exists(Root) || fs::is_empty(Root)) << "a run folder was left behind";
    // After a failure the scratch folder stays for inspection. Ec keeps a failed removal from
    // throwing.
    if (!HasFailure()) fs::remove_all(Scratch, Ec);
}

} // namespace
} // namespace vellora::test
