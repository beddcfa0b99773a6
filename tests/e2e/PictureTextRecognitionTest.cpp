// SPDX-License-Identifier: GPL-3.0-or-later
// Words recognised in pictures end to end: text drawn into pictures by a real
// renderer (ImageMagick, with installed faces), converted with recognition on, read
// back by real readers. The words come back nearly letter for letter, in reading
// order, over the ink that shows them; a picture without text gets no layer.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/ConversionJob.h"
#include "support/ConverterRun.h"
#include "support/GrayRendering.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

// Absolute paths make ImageMagick open these very files instead of looking a face up by name.
const std::string Sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string Serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// A grey page of text, as rendered.
struct Page {
    // Both stay 0 when the drawing could not be read back, which the caller must check before
    // using At.
    int Width = 0, Height = 0;
    std::string Pixels;
    // Pixels holds one byte per pixel, row after row. The cast matters where char is signed:
    // white, 255, would otherwise read as -1. Nothing checks the range, so X and Y must lie inside
    // the page.
    std::uint8_t At(int X, int Y) const { return static_cast<std::uint8_t>(Pixels[Y * Width + X]); }
};

// Lines of Text drawn at Size pixels, left-aligned from X, one block per column.
struct Column {
    int X = 0;
    std::vector<std::string> Lines;
};

// Draws the columns on a white page of Width × Height with ImageMagick; Rough adds
// a camera's blur and noise.
Page DrawText(const TempDir& Dir, int Width, int Height, const std::string& Font, int Size,
              const std::vector<Column>& Columns, bool Rough) {
    // ImageMagick works through its arguments in order: font, size and fill have to come before
    // the text they apply to.
    std::vector<std::string> Args = {"convert",
                                     "-size",
                                     std::to_string(Width) + "x" + std::to_string(Height),
                                     "xc:white",
                                     "-font",
                                     Font,
                                     "-pointsize",
                                     std::to_string(Size),
                                     "-fill",
                                     "black"};
    // Each column starts again at the top, its baselines one and a half sizes apart: at Size 36
    // they fall at 72, 126 and 180. Columns of one page therefore share their baselines.
    for (const Column& C : Columns)
        for (std::size_t I = 0; I < C.Lines.size(); ++I)
            Args.insert(Args.end(),
                        {"-annotate", "+" + std::to_string(C.X) + "+" + std::to_string(2 * Size + I * Size * 3 / 2),
                         C.Lines[I]});
    // Placed after the text, so that the blur and noise fall on the letters and not just on the
    // blank paper.
    if (Rough) Args.insert(Args.end(), {"-blur", "0x1.2", "-attenuate", "0.4", "+noise", "Gaussian"});
    const std::string Out = Dir.File("drawn.pgm");
    // One 8-bit grey channel is what the header pattern below accepts: a P5 file with a maximum of
    // 255.
    Args.insert(Args.end(), {"-colorspace", "Gray", "-depth", "8", Out});
    EXPECT_EQ(RunProgram(Args), 0);
    const std::string Bytes = ReadFile(Out);
    std::smatch M;
    // The last \s takes exactly one character. With \s+ a first pixel whose value happens to be a
    // whitespace code would be swallowed and the picture would shift.
    static const std::regex Header("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s");
    Page P;
    if (!std::regex_search(Bytes, M, Header)) return P;
    P.Width = std::stoi(M[1]);
    P.Height = std::stoi(M[2]);
    P.Pixels = Bytes.substr(static_cast<std::size_t>(M.length(0)));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns a Page.
    EXPECT_EQ(P.Pixels.size(), static_cast<std::size_t>(P.Width) * P.Height);
    return P;
}

// Edit distance between the code points of A and B, over the length of B.
double CharacterErrorRate(const std::string& Got, const std::string& Expected) {
    // Folds each UTF-8 sequence into one number, so that a wrong umlaut counts as one error, not
    // two. The lead byte keeps its length bits, so the numbers are not real code points: ü, bytes
    // C3 BC, becomes 195 * 64 + 60 = 12540. They only need to differ between characters. S must
    // not begin with a continuation byte, which has no entry to extend.
    auto CodePoints = [](const std::string& S) {
        std::vector<char32_t> Out;
        for (std::size_t I = 0; I < S.size(); ++I)
            if ((static_cast<unsigned char>(S[I]) & 0xC0) != 0x80)
                Out.push_back(static_cast<unsigned char>(S[I]));
            else
                Out.back() = Out.back() * 64 + (static_cast<unsigned char>(S[I]) & 0x3F);
        return Out;
    };
    const auto A = CodePoints(Got), B = CodePoints(Expected);
    std::vector<std::size_t> Row(B.size() + 1);
    for (std::size_t J = 0; J <= B.size(); ++J) Row[J] = J;
    for (std::size_t I = 1; I <= A.size(); ++I) {
        // Keeps the previous round's value of Row[J - 1], which the inner loop has already
        // overwritten by the time it is needed.
        std::size_t Diagonal = Row[0];
        Row[0] = I;
        for (std::size_t J = 1; J <= B.size(); ++J) {
            const std::size_t Above = Row[J];
            // The three ways to get here: drop a character of A, add one of B, or pair the two,
            // which is free when they are equal.
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
            Diagonal = Above;
        }
    }
    // An empty expectation gives 0 instead of a division by zero. The rate can exceed 1 when far
    // more text came back than was expected.
    return B.empty() ? 0 : static_cast<double>(Row[B.size()]) / static_cast<double>(B.size());
}

// The text of the PDF in the order its content writes it.
std::string TextInOrder(const TempDir& Dir, const std::string& Pdf) {
    const std::string Out = Dir.File("raw.txt");
    // Without -raw pdftotext arranges the words by their place on the page, which would hide a
    // layer written in the wrong order.
    EXPECT_EQ(RunProgram({"pdftotext", "-raw", "-enc", "UTF-8", Pdf, Out}), 0);
    return FlatText(ReadFile(Out));
}

// The built command line, as a user runs it: the recogniser is loaded as the module
// the installed program loads.
void ConvertWithProgram(const TempDir& Dir, const std::string& Source, const std::string& Target,
                        const std::string& Languages) {
    const ConverterResult Run = RunConverter({{"picture", Source, "--ocr-lang", Languages, "-o", Target},
                                              {"TMPDIR=" + Dir.Path().string()},
                                              Dir.Path(),
                                              0,
                                              {}});
    // A failed ASSERT leaves only this helper; the calling test goes on and its own checks then
    // run against whatever is there.
    ASSERT_EQ(Run.Exit, 0) << Run.Err;
}

// Converts inside the test process, so that a test can look at the status and message themselves
// rather than at an exit code and printed text.
ConversionOutcome Convert(const TempDir& Dir, const std::string& Source, const std::string& Target,
                          const std::string& Languages) {
    ConversionRequest Request;
    Request.Kind = ConversionKind::Picture;
    Request.Source = Source;
    Request.Target = Target;
    Request.Options.RecognitionLanguages = Languages;
    ConversionContext Context;
    Context.WorkFolder = FreshFolder(Dir.File("work")) + "/";
    return PerformConversion(Request, Context);
}

// Selects the file format the drawn page is stored in; TurnedPhoto also turns on the blur and
// noise of DrawText.
enum class Shape { Png, GrayJpeg, TurnedPhoto };

struct Case {
    const char* Name;
    std::string Font;
    int Size;
    std::vector<Column> Columns;
    Shape Kind;
    std::string Languages;
    // The highest CharacterErrorRate that still passes, as a fraction: 0.02 allows two wrong
    // characters in a text of 140.
    double MostErrors;
};

// GoogleTest finds this by its name and argument type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& C, std::ostream* Out) {
    *Out << C.Name;
}

class RecognitionTest : public ::testing::TestWithParam<Case> {};

TEST_P(RecognitionTest, FindsTheWordsInOrderOverTheirInk) {
    const Case& C = GetParam();
    TempDir Dir;
    const bool Rough = C.Kind == Shape::TurnedPhoto;
    const Page Drawn = DrawText(Dir, 1700, 1100, C.Font, C.Size, C.Columns, Rough);
    // Stops here when the drawing failed, before Shade indexes an empty pixel string.
    ASSERT_GT(Drawn.Width, 0);
    const auto Shade = [&](int X, int Y) {
        const std::uint8_t V = Drawn.At(X, Y);
        return fixtures::Rgb{V, V, V};
    };
    std::string Source;
    switch (C.Kind) {
    case Shape::Png:
        Source = Dir.File("page.png");
        fixtures::WritePng(Source, Drawn.Width, Drawn.Height, [&](int X, int Y, int, int) { return Shade(X, Y); });
        break;
    case Shape::GrayJpeg:
        Source = Dir.File("scan.jpg");
        fixtures::WriteJpeg(Source, Drawn.Width, Drawn.Height, [&](int X, int Y, int, int) { return Shade(X, Y); },
                            {fixtures::JpegKind::Gray, 0, 85});
        break;
    case Shape::TurnedPhoto:
        // Stored on its side, as a phone held upright stores it: EXIF orientation 6
        // turns it a quarter clockwise for showing.
        Source = Dir.File("photo.jpg");
        // Width and height are swapped, giving 1100 x 1700 stored pixels. Stored pixel (0, 0)
        // takes drawn pixel (1699, 0), the top right corner, and the quarter turn on showing puts
        // it back there.
        fixtures::WriteJpeg(Source, Drawn.Height, Drawn.Width,
                            [&](int X, int Y, int, int H) { return Shade(H - 1 - Y, X); },
                            {fixtures::JpegKind::Colour, 6, 80});
        break;
    }
    const std::string Pdf = Dir.File("out.pdf");
    ConvertWithProgram(Dir, Source, Pdf, C.Languages);
    EXPECT_EQ(QpdfProblems(Dir, Pdf), "");

    // Lines are joined by single spaces, one whole column before the next, so text read straight
    // across two columns scores far above the limit.
    std::string Expected;
    for (const Column& Col : C.Columns)
        for (const std::string& Line : Col.Lines) Expected += (Expected.empty() ? "" : " ") + Line;
    const std::string Got = TextInOrder(Dir, Pdf);
    EXPECT_LE(CharacterErrorRate(Got, Expected), C.MostErrors) << "got: " << Got << "\nexpected: " << Expected;
    // A phrase from each column, whole.
    for (const Column& Col : C.Columns) EXPECT_NE(Got.find(Col.Lines.front()), std::string::npos) << Got;

    // Each word's box lies on ink of the page as a reader renders it.
    const std::string Html = Dir.File("words.html");
    ASSERT_EQ(RunProgram({"pdftotext", "-bbox", "-enc", "UTF-8", Pdf, Html}), 0);
    const std::string Boxes = ReadFile(Html);
    static const std::regex Word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">)re");
    // At 72 dpi a pixel is one point, so the box coordinates from pdftotext serve directly as
    // pixel positions.
    const Gray Rendered = RenderPage(Dir, Pdf, 1, 72);
    int Words = 0, Inked = 0;
    for (auto It = std::sregex_iterator(Boxes.begin(), Boxes.end(), Word); It != std::sregex_iterator(); ++It) {
        ++Words;
        // Boxes may reach past the page, hence the clamping. The far edges get one added after
        // truncation, so a box from 10.2 to 10.8 spans 10 to 11 instead of shrinking to nothing.
        const int X0 = std::clamp(static_cast<int>(std::stod((*It)[1])), 0, Rendered.Width);
        const int Y0 = std::clamp(static_cast<int>(std::stod((*It)[2])), 0, Rendered.Height);
        const int X1 = std::clamp(static_cast<int>(std::stod((*It)[3])) + 1, 0, Rendered.Width);
        const int Y1 = std::clamp(static_cast<int>(std::stod((*It)[4])) + 1, 0, Rendered.Height);
        Inked += Rendered.Ink(X0, Y0, X1, Y1) > 0.05;
    }
    // Without this a PDF with no words at all would pass the next check as 0 of 0.
    EXPECT_GT(Words, 0);
    // Whole-number division rounds the demand down: of the 22 words in Letter 19 must lie on ink.
    EXPECT_GE(Inked, Words * 9 / 10) << Inked << " of " << Words << " words lie on ink";
}

// Joined, the three lines make 140 characters, so a limit of 0.02 leaves room for two errors and
// 0.05 for seven. The first line must also come back without any error, since the test searches
// for it whole.
const std::vector<std::string> Letter = {"The quarterly report is attached to this message.",
                                         "Please send the signed copy back before Friday.",
                                         "Invoice number 4711 totals 1,250.00 euros."};

// The lambda at the end supplies the test names, which GoogleTest restricts to letters, digits and
// underscores and requires to be unique. In TwoColumns both columns have six lines on the same
// baselines, so that only a reader that recognises the gap between them gets the order right.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RecognitionTest,
    ::testing::Values(Case{"CleanSans", Sans, 36, {{100, Letter}}, Shape::Png, "eng", 0.02},
                      Case{"CleanSerifSmall", Serif, 28, {{100, Letter}}, Shape::Png, "eng", 0.02},
                      Case{"GrayScan", Serif, 32, {{100, Letter}}, Shape::GrayJpeg, "eng", 0.02},
                      Case{"GermanUmlauts",
                           Sans,
                           36,
                           {{100, {"Die Straße führt über die Brücke.", "Schöne Grüße aus Köln, Jürgen."}}},
                           Shape::Png,
                           "deu",
                           0.02},
                      Case{"TwoColumns",
                           Sans,
                           30,
                           {{80,
                             {"Left column starts here", "and keeps going down", "line after line", "as columns do",
                              "in a newsletter", "to its own end."}},
                            {960,
                             {"Right column begins now", "with other words", "that follow it", "down the page",
                              "without a break", "until the last."}}},
                           Shape::Png,
                           "eng",
                           0.02},
                      Case{"TurnedPhoto", Sans, 36, {{100, Letter}}, Shape::TurnedPhoto, "eng", 0.05}),
    [](const ::testing::TestParamInfo<Case>& Info) { return std::string(Info.param.Name); });

// The parameterised tests run under the prefix Pictures/, so this plain suite of the same name
// stays separate from them.
TEST(RecognitionTest, APictureWithoutTextGetsNoLayer) {
    TempDir Dir;
    const std::string Source = Dir.File("sky.jpg");
    // A smooth gradient without edges. Red runs from 80 to 199 and green from 120 to 199, so
    // neither overflows its byte.
    fixtures::WriteJpeg(Source, 1200, 800, [](int X, int Y, int, int) {
        return fixtures::Rgb{static_cast<std::uint8_t>(80 + X / 10), static_cast<std::uint8_t>(120 + Y / 10), 230};
    });
    const std::string Pdf = Dir.File("sky.pdf");
    const ConversionOutcome Out = Convert(Dir, Source, Pdf, "eng");
    ASSERT_EQ(Out.Status, ConversionStatus::Converted) << Out.Message;
    // Text in a PDF page needs a font resource, so a file without that name carries no text layer.
    EXPECT_EQ(ReadFile(Pdf).find("/Font"), std::string::npos);
}

TEST(RecognitionTest, AMissingLanguageNamesItsPackageAndWritesNothing) {
    TempDir Dir;
    const std::string Source = Dir.File("a.png");
    fixtures::WritePng(Source, 64, 64, fixtures::Solid({255, 255, 255}));
    const std::string Pdf = Dir.File("a.pdf");
    // One installed and one unknown language: the message must name just the unknown one. Its
    // underscore turns into a hyphen in the package name.
    const ConversionOutcome Out = Convert(Dir, Source, Pdf, "eng+zzz_test");
    EXPECT_EQ(Out.Status, ConversionStatus::Failed);
    EXPECT_NE(Out.Message.find("Text in the language \"zzz_test\" cannot be recognised: its data is not installed; "
                               "install the package tesseract-ocr-zzz-test."),
              std::string::npos)
        << Out.Message;
    EXPECT_FALSE(std::filesystem::exists(Pdf));

    // A malformed list, here with a path in it, is refused as a usage error with exit code 2,
    // unlike a well-formed language whose data is missing.
    const ConverterResult Run =
        RunConverter({{"picture", Source, "--ocr-lang", "deu+../eng", "-o", Pdf}, {}, Dir.Path(), 0, {}});
    EXPECT_EQ(Run.Exit, 2);
    EXPECT_NE(Run.Err.find("\"deu+../eng\" is not a list of recognition languages; name them as eng or eng+deu."),
              std::string::npos)
        << Run.Err;
    EXPECT_FALSE(std::filesystem::exists(Pdf));
}

} // namespace
} // namespace vellora::test
