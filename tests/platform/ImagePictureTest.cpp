#include "PictureFixtures.h"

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

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

::testing::AssertionResult Near(const Picture& P, int X, int Y, Rgb Want, int Tolerance = 40) {
    const std::uint8_t* p = &P.Rgb[(static_cast<std::size_t>(Y) * P.Width + X) * 3];
    if (std::abs(p[0] - Want.r) <= Tolerance && std::abs(p[1] - Want.g) <= Tolerance &&
        std::abs(p[2] - Want.b) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << X << "," << Y << ") is " << int(p[0]) << "," << int(p[1])
                                         << "," << int(p[2]) << "; wanted " << int(Want.r) << "," << int(Want.g)
                                         << "," << int(Want.b);
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vellora-image-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& Name) const { return (dir_ / Name).string(); }
    fs::path dir_;
};

TEST_F(Pictures, DecodesEveryKindWithItsColours) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        PictureFormat format;
        Rgb left, right;
    };
    const Rgb grayRed{76, 76, 76}, grayBlue{29, 29, 29};
    const Case cases[] = {
        {"colour.jpg", [](auto& p) { WriteJpeg(p, 64, 48, LeftRight(kRed, kBlue)); }, PictureFormat::Jpeg, kRed, kBlue},
        {"gray.jpg", [](auto& p) { WriteJpeg(p, 64, 48, LeftRight(kRed, kBlue), {JpegKind::Gray}); },
         PictureFormat::Jpeg, grayRed, grayBlue},
        {"progressive.jpg",
         [](auto& p) { WriteJpeg(p, 64, 48, LeftRight(kRed, kBlue), {JpegKind::Progressive}); },
         PictureFormat::Jpeg, kRed, kBlue},
        {"cmyk.jpg", [](auto& p) { WriteJpeg(p, 64, 48, LeftRight(kRed, kBlue), {JpegKind::AdobeCmyk}); },
         PictureFormat::Jpeg, kRed, kBlue},
        {"picture.png", [](auto& p) { WritePng(p, 64, 48, LeftRight(kRed, kBlue)); }, PictureFormat::Png, kRed, kBlue},
        {"picture.bmp", [](auto& p) { WriteBmp(p, 64, 48, LeftRight(kRed, kBlue)); }, PictureFormat::Bmp, kRed, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(Path(c.name));
        const PictureDecoder decoder(Path(c.name));
        EXPECT_EQ(decoder.Info().Format, c.format);
        EXPECT_EQ(decoder.Info().Width, 64);
        EXPECT_EQ(decoder.Info().Height, 48);
        const Picture p = decoder.Decode(64, 48);
        ASSERT_EQ(p.Width, 64);
        ASSERT_EQ(p.Height, 48);
        EXPECT_TRUE(Near(p, 10, 24, c.left));
        EXPECT_TRUE(Near(p, 54, 24, c.right));
    }
}

TEST_F(Pictures, LargeJpegIsDecodedAtTheSmallestScaleCoveringTheWantedSize) {
    WriteJpeg(Path("big.jpg"), 1600, 1200, LeftRight(kRed, kBlue));
    const PictureDecoder decoder(Path("big.jpg"));
    const std::tuple<int, int, int, int> cases[] = {
        {200, 150, 200, 150}, {1, 1, 200, 150}, {201, 150, 400, 300}, {600, 450, 600, 450},
        {1599, 10, 1600, 1200}, {3000, 3000, 1600, 1200},
    };
    for (const auto& [minW, minH, w, h] : cases) {
        const Picture p = decoder.Decode(minW, minH);
        EXPECT_EQ(p.Width, w) << minW << "x" << minH;
        EXPECT_EQ(p.Height, h) << minW << "x" << minH;
    }
}

TEST_F(Pictures, ExifOrientationTurnsThePictureUpright) {
    // Stored 80 x 40: red on the left, blue on the right.
    struct Case {
        int orientation;
        int width, height;
        Rgb topOrLeft, bottomOrRight; // top/bottom when turned, left/right otherwise
    };
    const Case cases[] = {
        {1, 80, 40, kRed, kBlue}, {2, 80, 40, kBlue, kRed}, {3, 80, 40, kBlue, kRed}, {4, 80, 40, kRed, kBlue},
        {5, 40, 80, kRed, kBlue}, {6, 40, 80, kRed, kBlue}, {7, 40, 80, kBlue, kRed}, {8, 40, 80, kBlue, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string path = Path("o" + std::to_string(c.orientation) + ".jpg");
        WriteJpeg(path, 80, 40, LeftRight(kRed, kBlue), {JpegKind::Colour, c.orientation});
        const PictureDecoder decoder(path);
        EXPECT_EQ(decoder.Info().Orientation, c.orientation);
        EXPECT_EQ(decoder.Info().Width, c.width);
        EXPECT_EQ(decoder.Info().Height, c.height);
        const Picture p = decoder.Decode(c.width, c.height);
        ASSERT_EQ(p.Width, c.width);
        ASSERT_EQ(p.Height, c.height);
        const bool turned = c.width < c.height;
        EXPECT_TRUE(Near(p, turned ? 20 : 10, turned ? 10 : 20, c.topOrLeft));
        EXPECT_TRUE(Near(p, turned ? 20 : 70, turned ? 70 : 20, c.bottomOrRight));
    }
}

TEST_F(Pictures, TurnedJpegScalesByItsUprightSize) {
    // Stored 1600 x 800, shown 800 x 1600: 200 x 400 upright needs the 1/8 scale.
    WriteJpeg(Path("turned.jpg"), 1600, 800, Solid(kRed), {JpegKind::Colour, 6});
    const Picture p = PictureDecoder(Path("turned.jpg")).Decode(100, 200);
    EXPECT_EQ(p.Width, 100);
    EXPECT_EQ(p.Height, 200);
}

TEST(ExifOrientation, MalformedSegmentsMeanUpright) {
    auto good = ExifWithOrientation(6);
    EXPECT_EQ(ReadExifOrientation(good.data(), good.size()), 6);
    // Little-endian byte order.
    const std::vector<std::uint8_t> little = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                              0x12, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ReadExifOrientation(little.data(), little.size()), 8);
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'E', 'x', 'i', 'f'},
        {'X', 'M', 'P', 0, 0, 0, 'M', 'M', 0, 42},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 20), // cut inside the entry
        ExifWithOrientation(9),
        ExifWithOrientation(0),
    };
    for (const auto& segment : bad) EXPECT_EQ(ReadExifOrientation(segment.data(), segment.size()), 1);
    // An IFD offset pointing far past the end.
    auto wild = good;
    wild[13] = 0xF0;
    EXPECT_EQ(ReadExifOrientation(wild.data(), wild.size()), 1);
}

TEST_F(Pictures, UnreadableFilesFailWithTheirName) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        const char* says;
    };
    const Case cases[] = {
        {"empty.jpg", [](auto& p) { WriteBytes(p, {}); }, "is empty"},
        {"text.jpg", [](auto& p) { std::ofstream(p) << "just some text, not a picture\n"; }, "is not a JPEG, PNG or BMP"},
        {"cut.jpg", [](auto& p) { WriteTruncatedJpeg(p, 320, 240, 700); }, "ends early"},
        {"header-only.jpg", [](auto& p) { WriteTruncatedJpeg(p, 320, 240, 20); }, "not a readable JPEG"},
        {"huge.jpg", [](auto& p) { WriteHugeHeaderJpeg(p, 20000, 20000); }, "ends early"},
        {"drawing.wmf", [](auto& p) { WriteBytes(p, {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}); }, "WMF/EMF"},
        {"drawing.emf",
         [](auto& p) {
             std::vector<std::uint8_t> emf(64, 0);
             emf[0] = 1;
             emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
             WriteBytes(p, emf);
         },
         "WMF/EMF"},
        {"cut.png", [](auto& p) { WriteBytes(p, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}); }, "not a readable"},
        {"missing.jpg", [](auto&) {}, "cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        c.write(path);
        try {
            PictureDecoder(path).Decode(595, 842);
            ADD_FAILURE() << "no error";
        } catch (const EPictureError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

TEST_F(Pictures, TransparentPngIsShownOnWhite) {
    WriteHalfTransparentPng(Path("alpha.png"), 40, 20, kBlue);
    const Picture p = PictureDecoder(Path("alpha.png")).Decode(40, 20);
    EXPECT_TRUE(Near(p, 5, 10, {255, 255, 255}, 0));
    EXPECT_TRUE(Near(p, 35, 10, kBlue, 0));
}

TEST_F(Pictures, ResizedAndEncodedPictureKeepsSizeAndColours) {
    WriteJpeg(Path("one.jpg"), 1, 1, Solid(kRed));
    const Picture one = PictureDecoder(Path("one.jpg")).Decode(595, 842);
    const Picture page = ResizePicture(one, 595, 842);
    ASSERT_EQ(page.Width, 595);
    ASSERT_EQ(page.Height, 842);
    EXPECT_TRUE(Near(page, 0, 0, kRed));
    EXPECT_TRUE(Near(page, 594, 841, kRed));

    std::FILE* out = std::fopen(Path("out.jpg").c_str(), "wb");
    EncodeJpeg(ResizePicture(PictureDecoder(Path("one.jpg")).Decode(1, 1), 30, 17), 90, out, "out.jpg");
    std::fclose(out);
    const PictureDecoder again(Path("out.jpg"));
    EXPECT_EQ(again.Info().Width, 30);
    EXPECT_EQ(again.Info().Height, 17);
    EXPECT_TRUE(Near(again.Decode(30, 17), 15, 8, kRed));
    EXPECT_THROW(ResizePicture(one, 0, 5), EPictureError);
}

} // namespace
