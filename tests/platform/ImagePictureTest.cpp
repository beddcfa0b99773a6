// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PictureFormatFixtures.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/PictureDecoder.h"
#include "platform/image/Resampler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace vellora;
using namespace vellora::fixtures;

namespace {

// Writes the picture fixture Name at the path it is given.
std::function<void(const std::string&)> CopyFixture(const char* Name) {
    // The lambda keeps the pointer Name, not a copy of the text, so pass a string literal or
    // something that lives as long as the returned function. copy_file throws if the target
    // already exists, so each case needs a file name of its own.
    return [Name](const std::string& Path) {
        fs::copy_file(std::string(VELLORA_SOURCE_DIR "/tests/fixtures/pictures/") + Name, Path);
    };
}

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};

::testing::AssertionResult Near(const Picture& P, int X, int Y, Rgb Want, int Tolerance = 40) {
    // A gray picture's one sample stands for all three.
    const std::uint8_t* At = &P.Rgb[(static_cast<std::size_t>(Y) * P.Width + X) * P.Channels];
    // For one channel all three indexes are 0, so a gray sample is compared with the red, green
    // and blue of Want in turn. X and Y are not checked against the picture, which is why callers
    // assert the decoded size first where a wrong size would make the index run past the samples.
    const std::uint8_t Px[3] = {At[0], At[P.Channels == 3 ? 1 : 0], At[P.Channels == 3 ? 2 : 0]};
    // The limit is inclusive and applies to each colour separately. The default of 40 leaves room
    // for lossy formats, yet still tells the closest pair of expected colours apart: the grays 76
    // and 29 differ by 47.
    if (std::abs(Px[0] - Want.r) <= Tolerance && std::abs(Px[1] - Want.g) <= Tolerance &&
        std::abs(Px[2] - Want.b) <= Tolerance)
        return ::testing::AssertionSuccess();
    // The samples are cast to int because a std::uint8_t would be streamed as a character, not as
    // a number.
    return ::testing::AssertionFailure() << "pixel (" << X << "," << Y << ") is " << int(Px[0]) << "," << int(Px[1])
                                         << "," << int(Px[2]) << "; wanted " << int(Want.r) << "," << int(Want.g) << ","
                                         << int(Want.b);
}

// Gives each test a scratch directory. GoogleTest builds a new fixture object per test and runs
// SetUp, the body and TearDown in that order, so no file is left over from one test to the next.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        // Tests in one process share the name, which works because they run one after another and
        // TearDown empties it.
        Dir_ = fs::temp_directory_path() / ("vellora-image-" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
    }
    // remove_all deletes recursively and does not open what it removes, so the directory and the
    // FIFO made by the unreadable-file cases go as well.
    void TearDown() override { fs::remove_all(Dir_); }
    std::string Path(const std::string& Name) const { return (Dir_ / Name).string(); }
    fs::path Dir_;
};

// Each case writes the same two-coloured 64 x 48 picture in another format, then checks the
// reported header facts, a full-size decode and a scaled decode.
TEST_F(Pictures, DecodesEveryKindWithItsColours) {
    struct Case {
        const char* Name;
        // An ASSERT inside one of these lambdas returns from the lambda only. The failure is
        // recorded, but the loop goes on to open the file.
        std::function<void(const std::string&)> Write;
        PictureFormat Format;
        int Channels;
        Rgb Left, Right;
    };
    // GrayRed and GrayBlue are the luma of the two paints: 0.299 x 255 is about 76 for red and
    // 0.114 x 255 about 29 for blue. Dark and Light have three equal components, so turning them
    // into gray leaves their values unchanged.
    const Rgb GrayRed{76, 76, 76}, GrayBlue{29, 29, 29}, Dark{40, 40, 40}, Light{200, 200, 200};
    const FormatOptions Gray{.Gray = true}, Interlaced{.Interlaced = true}, Lossless{.Lossless = true};
    const auto Paint = LeftRight(Red, Blue);
    const auto GrayPaint = LeftRight(Dark, Light);
    // Format is what the decoder must report, so AVIF is expected as Heif. The strips of 5 rows do
    // not divide the 48 rows: nine full strips are followed by one of 3 rows. Tiles of 16 fit
    // exactly, four across and three down.
    const Case Cases[] = {
        {"colour.jpg", [&](auto& P) { WriteJpeg(P, 64, 48, Paint); }, PictureFormat::Jpeg, 3, Red, Blue},
        {"gray.jpg", [&](auto& P) { WriteJpeg(P, 64, 48, Paint, {JpegKind::Gray}); }, PictureFormat::Jpeg, 1, GrayRed,
         GrayBlue},
        {"progressive.jpg", [&](auto& P) { WriteJpeg(P, 64, 48, Paint, {JpegKind::Progressive}); }, PictureFormat::Jpeg,
         3, Red, Blue},
        {"cmyk.jpg", [&](auto& P) { WriteJpeg(P, 64, 48, Paint, {JpegKind::AdobeCmyk}); }, PictureFormat::Jpeg, 3, Red,
         Blue},
        {"picture.png", [&](auto& P) { WritePng(P, 64, 48, Paint); }, PictureFormat::Png, 3, Red, Blue},
        {"gray.png", [&](auto& P) { WritePngFile(P, 64, 48, GrayPaint, Gray); }, PictureFormat::Png, 1, Dark, Light},
        {"interlaced.png", [&](auto& P) { WritePngFile(P, 64, 48, Paint, Interlaced); }, PictureFormat::Png, 3, Red,
         Blue},
        {"picture.bmp", [&](auto& P) { WriteBmp(P, 64, 48, Paint); }, PictureFormat::Bmp, 3, Red, Blue},
        {"gray.bmp", [&](auto& P) { WriteBmpFile(P, 64, 48, GrayPaint, Gray); }, PictureFormat::Bmp, 1, Dark, Light},
        {"picture.tif", [&](auto& P) { WriteTiff(P, 64, 48, Paint, {.RowsPerStrip = 5}); }, PictureFormat::Tiff, 3, Red,
         Blue},
        {"gray.tif", [&](auto& P) { WriteTiff(P, 64, 48, GrayPaint, Gray); }, PictureFormat::Tiff, 1, Dark, Light},
        {"tiled.tif", [&](auto& P) { WriteTiff(P, 64, 48, Paint, {.Tile = 16}); }, PictureFormat::Tiff, 3, Red, Blue},
        {"picture.gif", [&](auto& P) { WriteGif(P, 64, 48, Paint); }, PictureFormat::Gif, 3, Red, Blue},
        {"interlaced.gif", [&](auto& P) { WriteGif(P, 64, 48, Paint, Interlaced); }, PictureFormat::Gif, 3, Red, Blue},
        {"lossy.webp", [&](auto& P) { WriteWebp(P, 64, 48, Paint); }, PictureFormat::Webp, 3, Red, Blue},
        {"lossless.webp", [&](auto& P) { WriteWebp(P, 64, 48, Paint, Lossless); }, PictureFormat::Webp, 3, Red, Blue},
        {"picture.heic", [&](auto& P) { ASSERT_TRUE(WriteHeif(P, 64, 48, Paint)); }, PictureFormat::Heif, 3, Red, Blue},
        {"picture.avif", [&](auto& P) { ASSERT_TRUE(WriteHeif(P, 64, 48, Paint, {.Av1 = true})); }, PictureFormat::Heif,
         3, Red, Blue},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Write(Path(C.Name));
        const PictureDecoder Decoder(Path(C.Name));
        EXPECT_EQ(Decoder.Info().Format, C.Format);
        EXPECT_EQ(Decoder.Info().Width, 64);
        EXPECT_EQ(Decoder.Info().Height, 48);
        EXPECT_EQ(Decoder.Info().Channels, C.Channels);
        const Picture P = Decoder.Decode(64, 48);
        ASSERT_EQ(P.Width, 64);
        ASSERT_EQ(P.Height, 48);
        ASSERT_EQ(P.Channels, C.Channels);
        // The colours meet at x = 32. Columns 10 and 54 lie far enough from that edge that the
        // blur of lossy compression there does not reach the samples.
        EXPECT_TRUE(Near(P, 10, 24, C.Left));
        EXPECT_TRUE(Near(P, 54, 24, C.Right));
        // Scaled on the way in, to a size of another shape.
        const Picture Small = Decoder.DecodeToSize(16, 20);
        // DecodeToSize gives exactly the size asked for, without keeping the proportions: 64 to 16
        // is a factor of 4, 48 to 20 one of 2.4. Column 2 then comes from about source columns 8
        // to 11 and column 13 from 52 to 55, either side of the edge at 32.
        ASSERT_EQ(Small.Width, 16);
        ASSERT_EQ(Small.Height, 20);
        EXPECT_TRUE(Near(Small, 2, 10, C.Left));
        EXPECT_TRUE(Near(Small, 13, 10, C.Right));
    }
}

TEST_F(Pictures, EveryFormatsOrientationTurnsThePictureUpright) {
    // Stored 80 x 40, red on the left and blue on the right. Turned a quarter
    // clockwise (6) it shows 40 x 80, red above blue; upside down (3), blue on the left.
    struct Case {
        const char* Name;
        std::function<void(const std::string&, int)> Write;
    };
    const auto Paint = LeftRight(Red, Blue);
    const Case Cases[] = {
        {"o.jpg",
         [&](auto& P, int O) {
             WriteJpeg(P, 80, 40, Paint, {JpegKind::Colour, O});
         }},
        {"o.png", [&](auto& P, int O) { WritePngFile(P, 80, 40, Paint, {.Orientation = O}); }},
        {"o.tif", [&](auto& P, int O) { WriteTiff(P, 80, 40, Paint, {.Orientation = O}); }},
        {"o.webp", [&](auto& P, int O) { WriteWebp(P, 80, 40, Paint, {.Orientation = O}); }},
        {"o.heic", [&](auto& P, int O) { ASSERT_TRUE(WriteHeif(P, 80, 40, Paint, {.Orientation = O})); }},
    };
    for (const auto& C : Cases) {
        for (const int Orientation : {6, 3}) {
            SCOPED_TRACE(std::string(C.Name) + " orientation " + std::to_string(Orientation));
            // The number goes in front, as in "6o.jpg", so that both orientations of a format get
            // their own file and the extension stays at the end.
            const std::string File = Path(std::to_string(Orientation) + C.Name);
            C.Write(File, Orientation);
            const PictureDecoder Decoder(File);
            const bool Turned = Orientation == 6;
            // Info already gives the upright size, so callers can plan a layout without knowing
            // the orientation. A quarter turn swaps 80 x 40 into 40 x 80; a half turn leaves it as
            // stored.
            EXPECT_EQ(Decoder.Info().Width, Turned ? 40 : 80);
            EXPECT_EQ(Decoder.Info().Height, Turned ? 80 : 40);
            // Half the upright size, so scaling and turning are tested together. Passing the
            // stored proportions here would squash a turned picture.
            const Picture P = Decoder.DecodeToSize(Turned ? 20 : 40, Turned ? 40 : 20);
            ASSERT_EQ(P.Width, Turned ? 20 : 40);
            // Turned, the samples are (10, 5) and (10, 35), red above blue. Upside down they are
            // (5, 10) and (35, 10), and blue has moved to the left.
            EXPECT_TRUE(Near(P, Turned ? 10 : 5, Turned ? 5 : 10, Turned ? Red : Blue));
            EXPECT_TRUE(Near(P, Turned ? 10 : 35, Turned ? 35 : 10, Turned ? Blue : Red));
        }
    }
}

TEST_F(Pictures, TransparentPartsShowWhitePaperInEveryFormat) {
    const FormatOptions Clear{.LeftTransparent = true};
    const FormatOptions ClearInterlaced{.LeftTransparent = true, .Interlaced = true};
    const FormatOptions ClearGray{.Gray = true, .LeftTransparent = true};
    const std::pair<const char*, std::function<void(const std::string&)>> Cases[] = {
        {"alpha.png", [](auto& P) { WriteHalfTransparentPng(P, 40, 20, Blue); }},
        {"alpha-gray.png",
         [&](auto& P) {
             // Painted black, so white on the left can only come from the transparency and not
             // from the paint.
             WritePngFile(P, 40, 20, Solid({0, 0, 0}), ClearGray);
         }},
        {"alpha-interlaced.png", [&](auto& P) { WritePngFile(P, 40, 20, Solid(Blue), ClearInterlaced); }},
        {"alpha.bmp", [&](auto& P) { WriteBmpFile(P, 40, 20, Solid(Blue), Clear); }},
        {"alpha.tif", [&](auto& P) { WriteTiff(P, 40, 20, Solid(Blue), Clear); }},
        {"alpha.gif", [&](auto& P) { WriteGif(P, 40, 20, Solid(Blue), Clear); }},
        {"alpha.webp",
         [&](auto& P) { WriteWebp(P, 40, 20, Solid(Blue), {.LeftTransparent = true, .Lossless = true}); }},
        {"alpha.heic", [&](auto& P) { ASSERT_TRUE(WriteHeif(P, 40, 20, Solid(Blue), Clear)); }},
    };
    for (const auto& [Name, Write] : Cases) {
        SCOPED_TRACE(Name);
        Write(Path(Name));
        const Picture P = PictureDecoder(Path(Name)).Decode(40, 20);
        // The gray case must come back with one channel: as three channels its black right half
        // would be compared with Blue and fail.
        const bool Gray = P.Channels == 1;
        // The tolerance is tighter here than on the right, so that colour hidden under the
        // transparent half cannot show through as a tint.
        EXPECT_TRUE(Near(P, 5, 10, {255, 255, 255}, 8));
        EXPECT_TRUE(Near(P, 35, 10, Gray ? Rgb{0, 0, 0} : Blue, 30));
    }
}

TEST_F(Pictures, LargeJpegIsDecodedAtTheSmallestScaleCoveringTheWantedSize) {
    WriteJpeg(Path("big.jpg"), 1600, 1200, LeftRight(Red, Blue));
    const PictureDecoder Decoder(Path("big.jpg"));
    const std::tuple<int, int, int, int> Cases[] = {
        {200, 150, 200, 150}, {1, 1, 200, 150},       {201, 150, 400, 300},
        {600, 450, 600, 450}, {1599, 10, 1600, 1200}, {3000, 3000, 1600, 1200},
    };
    // JPEG decoding scales in eighths, here in steps of 200 x 150. A request for 201 x 150 is one
    // column too wide for 1/8 and gets 2/8, 400 x 300. For 1599 x 10 the width alone decides: 7/8
    // gives only 1400, so the full size is used. A request beyond the stored size also gets the
    // full size, as Decode does not enlarge.
    for (const auto& [minW, minH, w, h] : Cases) {
        const Picture P = Decoder.Decode(minW, minH);
        EXPECT_EQ(P.Width, w) << minW << "x" << minH;
        EXPECT_EQ(P.Height, h) << minW << "x" << minH;
    }
}

// Today's phones take HEIF pictures of 24 megapixels, which fit the working memory
// a picture decoded whole may take; 48 do not, and say so.
TEST_F(Pictures, APhonesHeifPictureOfTwentyFourMegapixelsIsRead) {
    const std::string Fixtures = VELLORA_SOURCE_DIR "/tests/fixtures/pictures/";
    const Picture P = PictureDecoder(Fixtures + "solid-24-megapixels.heic").DecodeToSize(595, 842);
    EXPECT_EQ(P.Width, 595);
    EXPECT_TRUE(Near(P, 10, 10, {200, 200, 200}));
    // The larger picture has to be refused with an EPictureError. An exception of another type is
    // not caught here and fails the test through GoogleTest.
    try {
        PictureDecoder(Fixtures + "solid-48-megapixels.heic").DecodeToSize(595, 842);
        ADD_FAILURE() << "no error";
    } catch (const EPictureError& E) {
        EXPECT_NE(std::string(E.what()).find("is too large to convert (8064 x 6048 pixels)"), std::string::npos)
            << E.what();
    }
}

TEST_F(Pictures, ExifOrientationTurnsThePictureUpright) {
    // Stored 80 x 40: red on the left, blue on the right.
    struct Case {
        int Orientation;
        int Width, Height;
        Rgb TopOrLeft, BottomOrRight; // top/bottom when turned, left/right otherwise
    };
    // Values 5 to 8 swap the sides. The halves are uniform from top to bottom, so 1 and 4 look
    // alike, as do 2 and 3, 5 and 6, and 7 and 8. For these pairs it is the check of
    // Info().Orientation that tells one from the other.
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
    // The wanted size has to be compared with the upright size. There 1/8 of 800 x 1600 is 100 x
    // 200, an exact fit. Compared with the stored 1600 x 800, 1/8 would be 200 x 100, too low for
    // 200 rows, and a larger scale would be picked.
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
    // The 32 bytes are the six-byte "Exif" prefix, the byte-order mark, 42, the directory offset
    // 8, one entry, and a zero link to the next directory. The entry has tag 0x0112, type 3 (a
    // 16-bit number), count 1 and value 8, each with its low byte first.
    EXPECT_EQ(ReadExifOrientation(Little.data(), Little.size()), 8);
    // The empty segment is passed with length 0, and data() may then be null, so the length has to
    // be tested before any byte is read. The entry starts at byte 16 and takes 12, so a cut at 20
    // keeps just its tag and type. 9 and 0 are the nearest values outside the valid range of 1 to
    // 8.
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
    // Bytes 10 to 13 hold the directory offset, counted from the byte-order mark at byte 6. With
    // 0xF0 in byte 13 it is at least 240 in either byte order, while the rest of the segment stays
    // well formed.
    Wild[13] = 0xF0;
    EXPECT_EQ(ReadExifOrientation(Wild.data(), Wild.size()), 1);
}

// Colours that compress badly, so that every format's picture data is long.
Rgb Noise(int X, int Y, int, int) {
    // A hash of the position, so the same pixels come out on each run. The arithmetic is unsigned
    // because it overflows by design, and unsigned overflow wraps in a defined way. The three
    // colours take different bits of H, so they do not follow one another.
    const unsigned H = (static_cast<unsigned>(X) * 73856093u) ^ (static_cast<unsigned>(Y) * 19349663u);
    return {static_cast<std::uint8_t>(H * 2654435761u >> 24), static_cast<std::uint8_t>(H >> 8),
            static_cast<std::uint8_t>(H * 40503u >> 16)};
}

// The first Keep parts in a thousand of the file.
void CutTo(const std::string& File, int Keep) {
    auto Bytes = ReadBytes(File);
    // Multiplying before dividing keeps the fraction: 5000 bytes with Keep 600 leave 3000, where
    // Keep / 1000 alone would be 0. Keep must not exceed 1000, or resize would pad the file with
    // zeros.
    Bytes.resize(Bytes.size() * Keep / 1000);
    WriteBytes(File, Bytes);
}

// The frame header's precision byte (the first byte after an SOFn marker's length).
void SetJpegPrecision(const std::string& File, std::uint8_t Bits) {
    auto Bytes = ReadBytes(File);
    // Starts behind the two-byte start marker and looks for a baseline (0xC0) or progressive
    // (0xC2) frame header. With the marker at I, its length is at I + 2 and I + 3 and the
    // precision at I + 4, which is why the loop stops four bytes before the end.
    for (std::size_t I = 2; I + 4 < Bytes.size(); ++I)
        if (Bytes[I] == 0xFF && (Bytes[I + 1] == 0xC0 || Bytes[I + 1] == 0xC2)) {
            Bytes[I + 4] = Bits;
            break;
        }
    WriteBytes(File, Bytes);
}

TEST_F(Pictures, UnreadableFilesFailWithOneSentenceNamingThem) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        const char* Says;
    };
    const Case Cases[] = {
        {"empty.jpg", [](auto& P) { WriteBytes(P, {}); }, "is empty"},
        {"text.jpg", [](auto& P) { std::ofstream(P) << "just some text, not a picture\n"; },
         "is not a JPEG, PNG, BMP, TIFF, GIF, WebP, HEIF or AVIF picture"},
        {"header-only.jpg", [](auto& P) { WriteTruncatedJpeg(P, 320, 240, 20); }, "ends early"},
        {"huge.jpg", [](auto& P) { WriteHugeHeaderJpeg(P, 20000, 20000); }, "is damaged"},
        {"twelve-bit.jpg",
         [](auto& P) {
             WriteJpeg(P, 16, 16, Solid(Red));
             // Only the header is changed; the picture data still has 8 bits. The refusal
             // therefore has to come from what the header claims.
             SetJpegPrecision(P, 12);
         },
         "more than 8 bits per colour"},
        {"huge-progressive.jpg",
         [](auto& P) {
             // Its coefficients alone would take 20000 x 20000 x 3 x 2 bytes.
             WriteJpeg(P, 16, 16, Solid(Red), {JpegKind::Progressive});
             auto Bytes = ReadBytes(P);
             for (std::size_t I = 0; I + 8 < Bytes.size(); ++I)
                 if (Bytes[I] == 0xFF && Bytes[I + 1] == 0xC2) {
                     // In the frame header the height is at I + 5 and the width at I + 7, high
                     // byte first. 20000 is 0x4E20, so the pairs become 0x4E and 0x20.
                     Bytes[I + 5] = Bytes[I + 7] = 20000 >> 8;
                     Bytes[I + 6] = Bytes[I + 8] = 20000 & 0xFF;
                     break;
                 }
             WriteBytes(P, Bytes);
         },
         "progressive JPEG picture too large"},
        {"huge.png",
         [](auto& P) {
             // A valid header for 100000 x 100000 pixels and no picture data.
             WritePngFile(P, 1, 1, Solid(Red));
             auto Bytes = ReadBytes(P);
             // The header chunk's type is at byte 12, the width at 16 and the height at 20, both
             // big-endian: 100000 is stored as 00 01 86 A0.
             for (int I = 0; I < 4; ++I)
                 Bytes[16 + I] = Bytes[20 + I] = static_cast<std::uint8_t>(100000 >> (24 - 8 * I));
             // The checksum covers the chunk's four type bytes and 13 data bytes, 17 from byte 12,
             // and is stored right behind them at byte 29. Left as it was, it would no longer
             // match, and the file could be refused as damaged instead of too large.
             const std::uint32_t Crc = static_cast<std::uint32_t>(crc32(0, &Bytes[12], 17));
             for (int I = 0; I < 4; ++I) Bytes[29 + I] = static_cast<std::uint8_t>(Crc >> (24 - 8 * I));
             WriteBytes(P, Bytes);
         },
         "too large to convert (100000 x 100000 pixels)"},
        {"rle.bmp",
         [](auto& P) {
             WriteBmpFile(P, 8, 8, Solid(Red), {.Gray = true});
             auto Bytes = ReadBytes(P);
             // The low byte of the compression field, which follows the 14-byte file header and
             // the first 16 bytes of the info header.
             Bytes[30] = 1; // RLE8
             WriteBytes(P, Bytes);
         },
         "run-length compressed BMP"},
        {"drawing.wmf",
         [](auto& P) {
             WriteBytes(P, {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0});
         },
         "WMF/EMF"},
        {"drawing.emf",
         [](auto& P) {
             std::vector<std::uint8_t> Emf(64, 0);
             Emf[0] = 1;
             // The signature of an enhanced metafile is at byte 40 of its header record, whose
             // type 1 is in the first four bytes.
             Emf[40] = ' ', Emf[41] = 'E', Emf[42] = 'M', Emf[43] = 'F';
             WriteBytes(P, Emf);
         },
         "WMF/EMF"},
        {"missing.jpg", [](auto&) {}, "cannot be opened"},
        {"folder.jpg", [](auto& P) { fs::create_directory(P); }, "is not a regular file"},
        {"fifo.jpg", [](auto& P) { ASSERT_EQ(::mkfifo(P.c_str(), 0600), 0); }, "is not a regular file"},
        // Every format cut short, in its header and in its picture data.
        {"cut.jpg", [](auto& P) { WriteTruncatedJpeg(P, 320, 240, 700); }, "ends early"},
        {"cut-header.png",
         [](auto& P) {
             // The signature is complete, so the file counts as a PNG, but it stops within the
             // length of the first chunk.
             WriteBytes(P, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
         },
         "ends early"},
        {"cut.png",
         [](auto& P) {
             WritePngFile(P, 64, 48, Noise);
             // Noise hardly compresses, so most of the file is picture data and a cut at 60
             // percent falls there and not in the header.
             CutTo(P, 600);
         },
         "ends early"},
        {"cut-interlaced.png",
         [](auto& P) {
             WritePngFile(P, 64, 48, Noise, {.Interlaced = true});
             CutTo(P, 600);
         },
         "ends early"},
        {"cut.bmp",
         [](auto& P) {
             WriteBmp(P, 64, 48, Noise);
             CutTo(P, 600);
         },
         "ends early"},
        {"cut.tif",
         [](auto& P) {
             WriteTiff(P, 64, 48, Noise, {.RowsPerStrip = 4});
             CutTo(P, 600);
         },
         "ends early"},
        {"cut.gif",
         [](auto& P) {
             WriteGif(P, 64, 48, Noise);
             CutTo(P, 600);
         },
         "ends early"},
        {"cut.webp",
         [](auto& P) {
             WriteWebp(P, 64, 48, Noise);
             CutTo(P, 600);
         },
         "ends early"},
        {"cut.heic",
         [](auto& P) {
             ASSERT_TRUE(WriteHeif(P, 64, 48, Noise));
             CutTo(P, 600);
         },
         "ends early"},
        // Found by fuzzing: grids whose headers say 12 x 8 and 8 x 196, refused before
        // the decoder allocates what their descriptions say (1.2 GB for the second).
        {"larger-than-header.heic", CopyFixture("larger-than-header.heic"),
         "too large to convert (4108 x 14856 pixels)"},
        {"grid-far-larger-than-header.heic", CopyFixture("grid-far-larger-than-header.heic"),
         "too large to convert (14441 x 27759 pixels)"},
        // And one whose second 'meta' box, which libheif reads, holds the grid.
        {"second-meta-grid-larger-than-header.heic", CopyFixture("second-meta-grid-larger-than-header.heic"),
         "too large to convert (14441 x 27759 pixels)"},
        // Its item locations have field sizes libheif reads as absent.
        {"grid-behind-odd-locations.heic", CopyFixture("grid-behind-odd-locations.heic"),
         "too large to convert (14441 x 27759 pixels)"},
        // An overlay's canvas and an AV1 picture, each far larger than the 64 x 48 their
        // headers say: libheif takes 1.2 GB and 250 MB for them.
        {"overlay-larger-than-header.heic", CopyFixture("overlay-larger-than-header.heic"),
         "too large to convert (20000 x 20000 pixels)"},
        {"av1-larger-than-header.avif", CopyFixture("av1-larger-than-header.avif"),
         "too large to convert (6000 x 6000 pixels)"},
        // A grid whose tile is an overlay: parts with canvases of their own, decoded at
        // once, have no bound.
        {"grid-of-overlays.heic", CopyFixture("grid-of-overlays.heic"),
         "is a kind of HEIF picture that cannot be converted"},
        // An overlay made of an item that is no picture, on which libheif aborts.
        {"overlay-of-no-picture.heic", CopyFixture("overlay-of-no-picture.heic"),
         "is damaged: its HEIF data cannot be decoded"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string File = Path(C.Name);
        C.Write(File);
        try {
            // Construction and decoding share the try block because a file may be refused at
            // either step. The FIFO has no writer, so an ordinary blocking open for reading would
            // hang the test; its type has to be checked before that.
            PictureDecoder(File).DecodeToSize(595, 842);
            ADD_FAILURE() << "no error";
        } catch (const EPictureError& E) {
            const std::string Message = E.what();
            // rfind with start 0 can match only at the very beginning, so this tests that the
            // message starts with the quoted path. The other checks hold it to one line ending in
            // a full stop, with the cause somewhere inside.
            EXPECT_EQ(Message.rfind("\"" + File + "\" ", 0), 0u) << Message;
            EXPECT_NE(Message.find(C.Says), std::string::npos) << Message;
            EXPECT_EQ(Message.back(), '.') << Message;
            EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        }
    }
}

// Where a whole sentence matters: the cause it names is the real one.
TEST_F(Pictures, TheMessageNamesTheRealCause) {
    // The offset of a chunk or box type in the file.
    const auto Find = [](const std::vector<std::uint8_t>& Bytes, const char* Type) {
        const std::string Text(Bytes.begin(), Bytes.end());
        const auto At = Text.find(Type);
        // EXPECT and not ASSERT, since ASSERT needs a function returning void and this lambda
        // returns the offset.
        EXPECT_NE(At, std::string::npos) << Type;
        return At;
    };
    const auto Put32 = [](std::vector<std::uint8_t>& Bytes, std::size_t At, std::uint32_t Value) {
        // Writes the high byte first, as PNG and HEIF store their numbers. It overwrites in place,
        // so the offsets of all later data stay valid.
        for (int I = 0; I < 4; ++I) Bytes[At + I] = static_cast<std::uint8_t>(Value >> (24 - 8 * I));
    };
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Write;
        std::string Says; // after the quoted file name
    };
    const Case Cases[] = {
        // libheif refuses it before it tells its size; the header's claim is what to say.
        {"claims-huge.heic",
         [&](const std::string& P) {
             ASSERT_TRUE(WriteHeif(P, 64, 48, Noise));
             auto Bytes = ReadBytes(P);
             // The box's four type bytes are followed by one version byte and three flag bytes,
             // then by the width and the height, four bytes each.
             const auto At = Find(Bytes, "ispe") + 8; // past the type, version and flags
             Put32(Bytes, At, 100000);
             Put32(Bytes, At + 4, 100000);
             WriteBytes(P, Bytes);
         },
         "is too large to convert (100000 x 100000 pixels); save a smaller copy of the picture first."},
        // A whole file, closing chunk and all, whose picture data's length is
        // damaged: it claims far more than the file holds.
        {"damaged-length.png",
         [&](const std::string& P) {
             WritePngFile(P, 64, 48, Noise);
             auto Bytes = ReadBytes(P);
             // A chunk's length stands in the four bytes before its type. 0x00FFFFFF claims about
             // 16.7 million bytes, while the 64 x 48 pixels are only 9216 bytes uncompressed. A
             // reader that trusts the length would run off the end and take the file for a cut
             // one.
             Put32(Bytes, Find(Bytes, "IDAT") - 4, 0x00FFFFFF);
             WriteBytes(P, Bytes);
         },
         "is damaged: its PNG data cannot be decoded."},
        // Bytes overwritten in the middle of the picture data.
        {"scribbled.png",
         [&](const std::string& P) {
             WritePngFile(P, 64, 48, Noise);
             auto Bytes = ReadBytes(P);
             // The file keeps its length and its closing chunk, so the cause is damage and not an
             // early end.
             for (std::size_t I = Bytes.size() / 2; I < Bytes.size() / 2 + 64; ++I) Bytes[I] = 0xFF;
             WriteBytes(P, Bytes);
         },
         "is damaged: its PNG data cannot be decoded."},
        // While a file that really stops early still says so.
        {"cut.png",
         [&](const std::string& P) {
             WritePngFile(P, 64, 48, Noise);
             CutTo(P, 600);
         },
         "ends early: the file is cut short, so its picture is incomplete."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string File = Path(C.Name);
        C.Write(File);
        try {
            PictureDecoder(File).DecodeToSize(595, 842);
            ADD_FAILURE() << "no error";
        } catch (const EPictureError& E) {
            // Compares the whole message, unlike the substring checks of the test above, so a
            // change of wording in the decoder has to be made here too.
            EXPECT_EQ(E.what(), "\"" + File + "\" " + C.Says);
        }
    }
}

// Builds a one-channel picture whose width is the number of samples, with the same row repeated
// Height times. Since the rows are equal, resampling down the columns should not change a value.
Picture GrayRow(std::vector<std::uint8_t> Samples, int Height = 1) {
    Picture P;
    P.Width = static_cast<int>(Samples.size());
    P.Height = Height;
    P.Channels = 1;
    for (int Y = 0; Y < Height; ++Y) P.Rgb.insert(P.Rgb.end(), Samples.begin(), Samples.end());
    return P;
}

// Checks area averaging with results worked out by hand. For 3 to 2 the first output is (0 + 90 /
// 2) / 1.5 = 30 and the second (90 / 2 + 255) / 1.5 = 200.
TEST(Resampler, ShrinkingAveragesTheCoveredAreaExactly) {
    // 3 -> 2: each output pixel covers one and a half source pixels.
    EXPECT_EQ(ResizePicture(GrayRow({0, 90, 255}), 2, 1).Rgb, (std::vector<std::uint8_t>{30, 200}));
    // Each output covers two whole pixels, 0 and 255. Their mean of 127.5 must round up to 128,
    // not be cut to 127.
    EXPECT_EQ(ResizePicture(GrayRow({0, 255, 0, 255}), 2, 1).Rgb, (std::vector<std::uint8_t>{128, 128}));
    // Down as well as across, on a checkerboard of single pixels: no pattern survives.
    Picture Board;
    Board.Width = Board.Height = 99;
    for (int Y = 0; Y < 99; ++Y)
        for (int X = 0; X < 99; ++X) Board.Rgb.insert(Board.Rgb.end(), 3, (X + Y) % 2 ? 255 : 0);
    const Picture Small = ResizePicture(Board, 10, 7);
    // An output pixel covers 9.9 columns and about 14.1 rows, so black and white do not balance
    // exactly; the tolerance of 4 allows for that. Picking single source pixels instead would give
    // 0 or 255.
    for (std::uint8_t V : Small.Rgb) EXPECT_NEAR(V, 128, 4);
    // Picture sides that do not divide: every row and column still weighs the same.
    const Picture Flat = ResizePicture(GrayRow(std::vector<std::uint8_t>(997, 77), 613), 13, 11);
    // The weights of each output pixel must add up to one. A drift from the uneven ratios, 997 to
    // 13 and 613 to 11, could show as 76 or 78.
    for (std::uint8_t V : Flat.Rgb) EXPECT_EQ(V, 77);
}

TEST(Resampler, EnlargingKeepsEdgesAndFlatAreas) {
    const Picture Big = ResizePicture(GrayRow({10, 10, 200, 200}, 2), 16, 3);
    ASSERT_EQ(Big.Channels, 1);
    EXPECT_EQ(Big.Rgb[0], 10);
    EXPECT_EQ(Big.Rgb[15], 200);
    // The step stays in the middle; the cubic's small overshoot beside it is all.
    EXPECT_LT(Big.Rgb[6], 105);
    // Enlarged four times, the step lies between columns 7 and 8. Columns 6 and 9 are at equal
    // distances from it, and 105 is halfway between 10 and 200.
    EXPECT_GT(Big.Rgb[9], 105);
    // 215 allows the bright side 15 of overshoot. The bound also guards the dark side: a value
    // dipping below 0 has to be clamped, as wrapping into a byte would make it close to 255.
    for (std::uint8_t V : Big.Rgb) EXPECT_TRUE(V <= 215) << int(V);
    const Picture One = ResizePicture(GrayRow({42}), 5, 4);
    // With a single source pixel, each neighbour the filter asks for lies outside the picture and
    // has to be replaced by that one sample.
    for (std::uint8_t V : One.Rgb) EXPECT_EQ(V, 42);
}

TEST_F(Pictures, ResizedAndEncodedPictureKeepsSizeAndColours) {
    WriteJpeg(Path("one.jpg"), 1, 1, Solid(Red));
    // Decode returns the 1 x 1 picture as it is, because it does not enlarge; ResizePicture does
    // that in the next step.
    const Picture One = PictureDecoder(Path("one.jpg")).Decode(595, 842);
    const Picture Page = ResizePicture(One, 595, 842);
    ASSERT_EQ(Page.Width, 595);
    ASSERT_EQ(Page.Height, 842);
    EXPECT_TRUE(Near(Page, 0, 0, Red));
    EXPECT_TRUE(Near(Page, 594, 841, Red));

    std::FILE* Out = std::fopen(Path("out.jpg").c_str(), "wb");
    EncodeJpeg(ResizePicture(PictureDecoder(Path("one.jpg")).Decode(1, 1), 30, 17), 90, Out, "out.jpg");
    // Closing flushes the buffered output, so it must come before the file is opened again for
    // decoding.
    std::fclose(Out);
    const PictureDecoder Again(Path("out.jpg"));
    EXPECT_EQ(Again.Info().Width, 30);
    EXPECT_EQ(Again.Info().Height, 17);
    EXPECT_TRUE(Near(Again.Decode(30, 17), 15, 8, Red));
    // A side of zero is refused with an exception and does not yield an empty picture.
    EXPECT_THROW(ResizePicture(One, 0, 5), EPictureError);
}

} // namespace
