#include "support/PictureFixtures.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/Resampler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vellora;
using namespace vellora::fixtures;

namespace {

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};

::testing::AssertionResult Near(const Picture& P, int X, int Y, Rgb Want, int Tolerance = 40) {
    const std::uint8_t* Px = &P.Rgb[(static_cast<std::size_t>(Y) * P.Width + X) * 3];
    if (std::abs(Px[0] - Want.r) <= Tolerance && std::abs(Px[1] - Want.g) <= Tolerance &&
        std::abs(Px[2] - Want.b) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << X << "," << Y << ") is " << int(Px[0]) << "," << int(Px[1])
                                         << "," << int(Px[2]) << "; wanted " << int(Want.r) << "," << int(Want.g) << ","
                                         << int(Want.b);
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        Dir_ = fs::temp_directory_path() / ("vellora-image-" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
    }
    void TearDown() override { fs::remove_all(Dir_); }
    std::string Path(const std::string& Name) const { return (Dir_ / Name).string(); }
    fs::path Dir_;
};

TEST_F(Pictures, DecodesEveryKindWithItsColours) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        PictureFormat Format;
        Rgb Left, Right;
    };
    const Rgb GrayRed{76, 76, 76}, GrayBlue{29, 29, 29};
    const Case Cases[] = {
        {"colour.jpg", [](auto& P) { WriteJpeg(P, 64, 48, LeftRight(Red, Blue)); }, PictureFormat::Jpeg, Red, Blue},
        {"gray.jpg", [](auto& P) { WriteJpeg(P, 64, 48, LeftRight(Red, Blue), {JpegKind::Gray}); }, PictureFormat::Jpeg,
         GrayRed, GrayBlue},
        {"progressive.jpg", [](auto& P) { WriteJpeg(P, 64, 48, LeftRight(Red, Blue), {JpegKind::Progressive}); },
         PictureFormat::Jpeg, Red, Blue},
        {"cmyk.jpg", [](auto& P) { WriteJpeg(P, 64, 48, LeftRight(Red, Blue), {JpegKind::AdobeCmyk}); },
         PictureFormat::Jpeg, Red, Blue},
        {"picture.png", [](auto& P) { WritePng(P, 64, 48, LeftRight(Red, Blue)); }, PictureFormat::Png, Red, Blue},
        {"picture.bmp", [](auto& P) { WriteBmp(P, 64, 48, LeftRight(Red, Blue)); }, PictureFormat::Bmp, Red, Blue},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Write(Path(C.Name));
        const PictureDecoder Decoder(Path(C.Name));
        EXPECT_EQ(Decoder.Info().Format, C.Format);
        EXPECT_EQ(Decoder.Info().Width, 64);
        EXPECT_EQ(Decoder.Info().Height, 48);
        const Picture P = Decoder.Decode(64, 48);
        ASSERT_EQ(P.Width, 64);
        ASSERT_EQ(P.Height, 48);
        EXPECT_TRUE(Near(P, 10, 24, C.Left));
        EXPECT_TRUE(Near(P, 54, 24, C.Right));
    }
}

TEST_F(Pictures, LargeJpegIsDecodedAtTheSmallestScaleCoveringTheWantedSize) {
    WriteJpeg(Path("big.jpg"), 1600, 1200, LeftRight(Red, Blue));
    const PictureDecoder Decoder(Path("big.jpg"));
    const std::tuple<int, int, int, int> Cases[] = {
        {200, 150, 200, 150}, {1, 1, 200, 150},       {201, 150, 400, 300},
        {600, 450, 600, 450}, {1599, 10, 1600, 1200}, {3000, 3000, 1600, 1200},
    };
    for (const auto& [minW, minH, w, h] : Cases) {
        const Picture P = Decoder.Decode(minW, minH);
        EXPECT_EQ(P.Width, w) << minW << "x" << minH;
        EXPECT_EQ(P.Height, h) << minW << "x" << minH;
    }
}

TEST_F(Pictures, ExifOrientationTurnsThePictureUpright) {
    // Stored 80 x 40: red on the left, blue on the right.
    struct Case {
        int Orientation;
        int Width, Height;
        Rgb TopOrLeft, BottomOrRight; // top/bottom when turned, left/right otherwise
    };
    const Case Cases[] = {
        {1, 80, 40, Red, Blue}, {2, 80, 40, Blue, Red}, {3, 80, 40, Blue, Red}, {4, 80, 40, Red, Blue},
        {5, 40, 80, Red, Blue}, {6, 40, 80, Red, Blue}, {7, 40, 80, Blue, Red}, {8, 40, 80, Blue, Red},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Orientation);
        const std::string File = Path("o" + std::to_string(C.Orientation) + ".jpg");
        WriteJpeg(File, 80, 40, LeftRight(Red, Blue), {JpegKind::Colour, C.Orientation});
        const PictureDecoder Decoder(File);
        EXPECT_EQ(Decoder.Info().Orientation, C.Orientation);
        EXPECT_EQ(Decoder.Info().Width, C.Width);
        EXPECT_EQ(Decoder.Info().Height, C.Height);
        const Picture P = Decoder.Decode(C.Width, C.Height);
        ASSERT_EQ(P.Width, C.Width);
        ASSERT_EQ(P.Height, C.Height);
        const bool Turned = C.Width < C.Height;
        EXPECT_TRUE(Near(P, Turned ? 20 : 10, Turned ? 10 : 20, C.TopOrLeft));
        EXPECT_TRUE(Near(P, Turned ? 20 : 70, Turned ? 70 : 20, C.BottomOrRight));
    }
}

TEST_F(Pictures, TurnedJpegScalesByItsUprightSize) {
    // Stored 1600 x 800, shown 800 x 1600: 200 x 400 upright needs the 1/8 scale.
    WriteJpeg(Path("turned.jpg"), 1600, 800, Solid(Red), {JpegKind::Colour, 6});
    const Picture P = PictureDecoder(Path("turned.jpg")).Decode(100, 200);
    EXPECT_EQ(P.Width, 100);
    EXPECT_EQ(P.Height, 200);
}

TEST(ExifOrientation, MalformedSegmentsMeanUpright) {
    auto Good = ExifWithOrientation(6);
    EXPECT_EQ(ReadExifOrientation(Good.data(), Good.size()), 6);
    // Little-endian byte order.
    const std::vector<std::uint8_t> Little = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                              0x12, 0x01, 3,   0,   1, 0, 0,   0,   8,  0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadExifOrientation(Little.data(), Little.size()), 8);
    const std::vector<std::vector<std::uint8_t>> Bad = {
        {},
        {'E', 'x', 'i', 'f'},
        {'X', 'M', 'P', 0, 0, 0, 'M', 'M', 0, 42},
        std::vector<std::uint8_t>(Good.begin(), Good.begin() + 20), // cut inside the entry
        ExifWithOrientation(9),
        ExifWithOrientation(0),
    };
    for (const auto& Segment : Bad) EXPECT_EQ(ReadExifOrientation(Segment.data(), Segment.size()), 1);
    // An IFD offset pointing far past the end.
    auto Wild = Good;
    Wild[13] = 0xF0;
    EXPECT_EQ(ReadExifOrientation(Wild.data(), Wild.size()), 1);
}

TEST_F(Pictures, UnreadableFilesFailWithTheirName) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        const char* Says;
    };
    const Case Cases[] = {
        {"empty.jpg", [](auto& P) { WriteBytes(P, {}); }, "is empty"},
        {"text.jpg", [](auto& P) { std::ofstream(P) << "just some text, not a picture\n"; },
         "is not a JPEG, PNG or BMP"},
        {"cut.jpg", [](auto& P) { WriteTruncatedJpeg(P, 320, 240, 700); }, "ends early"},
        {"header-only.jpg", [](auto& P) { WriteTruncatedJpeg(P, 320, 240, 20); }, "not a readable JPEG"},
        {"huge.jpg", [](auto& P) { WriteHugeHeaderJpeg(P, 20000, 20000); }, "ends early"},
        {"drawing.wmf",
         [](auto& P) {
             WriteBytes(P, {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0});
         },
         "WMF/EMF"},
        {"drawing.emf",
         [](auto& P) {
             std::vector<std::uint8_t> Emf(64, 0);
             Emf[0] = 1;
             Emf[40] = ' ', Emf[41] = 'E', Emf[42] = 'M', Emf[43] = 'F';
             WriteBytes(P, Emf);
         },
         "WMF/EMF"},
        {"cut.png",
         [](auto& P) {
             WriteBytes(P, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
         },
         "not a readable"},
        {"missing.jpg", [](auto&) {}, "cannot be opened"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string File = Path(C.Name);
        C.Write(File);
        try {
            PictureDecoder(File).Decode(595, 842);
            ADD_FAILURE() << "no error";
        } catch (const EPictureError& E) {
            const std::string Message = E.what();
            EXPECT_NE(Message.find(File), std::string::npos) << Message;
            EXPECT_NE(Message.find(C.Says), std::string::npos) << Message;
        }
    }
}

TEST_F(Pictures, TransparentPngIsShownOnWhite) {
    WriteHalfTransparentPng(Path("alpha.png"), 40, 20, Blue);
    const Picture P = PictureDecoder(Path("alpha.png")).Decode(40, 20);
    EXPECT_TRUE(Near(P, 5, 10, {255, 255, 255}, 0));
    EXPECT_TRUE(Near(P, 35, 10, Blue, 0));
}

TEST_F(Pictures, ResizedAndEncodedPictureKeepsSizeAndColours) {
    WriteJpeg(Path("one.jpg"), 1, 1, Solid(Red));
    const Picture One = PictureDecoder(Path("one.jpg")).Decode(595, 842);
    const Picture Page = ResizePicture(One, 595, 842);
    ASSERT_EQ(Page.Width, 595);
    ASSERT_EQ(Page.Height, 842);
    EXPECT_TRUE(Near(Page, 0, 0, Red));
    EXPECT_TRUE(Near(Page, 594, 841, Red));

    std::FILE* Out = std::fopen(Path("out.jpg").c_str(), "wb");
    EncodeJpeg(ResizePicture(PictureDecoder(Path("one.jpg")).Decode(1, 1), 30, 17), 90, Out, "out.jpg");
    std::fclose(Out);
    const PictureDecoder Again(Path("out.jpg"));
    EXPECT_EQ(Again.Info().Width, 30);
    EXPECT_EQ(Again.Info().Height, 17);
    EXPECT_TRUE(Near(Again.Decode(30, 17), 15, 8, Red));
    EXPECT_THROW(ResizePicture(One, 0, 5), EPictureError);
}

} // namespace
