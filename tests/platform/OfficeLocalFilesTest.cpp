// SPDX-License-Identifier: GPL-3.0-or-later
// A document is drawn from what it holds: pictures it links from the user's disk
// are not pulled into the output, while the same picture embedded is drawn.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/image/PictureDecoder.h"
#include "platform/office/libreoffice/LibreOfficeBridge.h"
#include "platform/office/libreoffice/OfficeProcess.h"
#include "platform/office/libreoffice/UnoConnection.h"
#include "support/OfficeTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/StoredZip.h"

namespace vellora::test {
namespace {
namespace fs = std::filesystem;

// A pixel counts as dark when the mean of its channels is below 128, so with three channels their
// sum must stay under 384. The result is a share from 0 to 1, and a picture without pixels gives 0
// instead of dividing by zero.
double DarkShare(const Picture& P) {
    std::size_t Dark = 0;
    const std::size_t Pixels = static_cast<std::size_t>(P.Width) * P.Height;
    const std::size_t Step = static_cast<std::size_t>(P.Channels);
    for (std::size_t I = 0; I < Pixels; ++I) {
        unsigned Sum = 0;
        for (std::size_t C = 0; C < Step; ++C) Sum += P.Rgb[I * Step + C];
        Dark += Sum < 128 * Step;
    }
    return Pixels ? static_cast<double>(Dark) / static_cast<double>(Pixels) : 0;
}

// Three bytes become four characters: 89 50 4E, the start of a PNG, gives "iVBO". A tail of one or
// two bytes is padded with "=" to a full group, so "M" gives "TQ==" and "Ma" gives "TWE=".
std::string Base64(const std::string& Bytes) {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    std::size_t I = 0;
    for (; I + 2 < Bytes.size(); I += 3) {
        // Without the casts to unsigned char, a byte from 0x80 up could be sign-extended and
        // overwrite its neighbours' bits.
        const unsigned V = static_cast<unsigned char>(Bytes[I]) << 16 | static_cast<unsigned char>(Bytes[I + 1]) << 8 |
                           static_cast<unsigned char>(Bytes[I + 2]);
        for (int Shift = 18; Shift >= 0; Shift -= 6) Out += Alphabet[(V >> Shift) & 63];
    }
    if (I < Bytes.size()) {
        unsigned V = static_cast<unsigned char>(Bytes[I]) << 16;
        if (I + 1 < Bytes.size()) V |= static_cast<unsigned char>(Bytes[I + 1]) << 8;
        Out += Alphabet[(V >> 18) & 63];
        Out += Alphabet[(V >> 12) & 63];
        Out += I + 1 < Bytes.size() ? Alphabet[(V >> 6) & 63] : '=';
        Out += '=';
    }
    return Out;
}

std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Out;
    // Taking each byte as unsigned keeps both indices within 0 to 15, where a negative char would
    // index before the table.
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
    }
    return Out;
}

// A presentation package (.odp) of one slide filled by a frame whose picture is
// Image (a draw:image element).
std::string PresentationWith(const std::string& Image) {
    const std::string Content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2">
 <office:body><office:presentation><draw:page draw:name="One">
  <draw:frame svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="21cm">)" +
                                Image + R"(</draw:frame>
 </draw:page></office:presentation></office:body></office:document-content>
)";
    return PresentationPackage(Content);
}

// A text document whose only content is a picture field or an embedded picture.
std::string RtfWith(const std::string& Content) {
    // Sizes are in twips, 1440 to the inch: the paper is A4, 210 by 297 mm, with margins of 2 cm.
    return "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134 " + Content + "\\par}";
}

class OfficeLocalFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Scratch comes first because the paths below are built from it by plain concatenation.
        Scratch = FreshFolder("local-files");
        // Somewhere the user keeps pictures, apart from the documents.
        fs::create_directories(Scratch + "private");
        fixtures::WritePng(Picture_(), 400, 400, fixtures::Solid({0, 0, 0}));
        // One office serves the whole suite. The raw pointer takes over ownership, and
        // TearDownTestSuite deletes it.
        Bridge = StartTestOffice(Scratch + "office/").release();
    }
    static void TearDownTestSuite() {
        // The office goes before the folder it was given inside Scratch is removed.
        delete Bridge;
        Bridge = nullptr;
        fs::remove_all(Scratch);
    }
    // A function, not a constant, since Scratch has no value until SetUpTestSuite runs.
    static std::string Picture_() { return Scratch + "private/black.png"; }
    static std::string PictureUrl() { return "file://" + Picture_(); }
    // A name used again overwrites the earlier document.
    static std::string Document(const std::string& Name, const std::string& Text) {
        fs::create_directories(Scratch + "docs");
        WriteAll(Scratch + "docs/" + Name, Text);
        return Scratch + "docs/" + Name;
    }
    double SlideInk(const std::string& Path) {
        auto Deck = Bridge->OpenPresentation(Path);
        const std::string Jpeg = Scratch + "slide.jpg";
        // Exported and decoded at the same 160 by 120, the 4:3 shape of the frame in
        // PresentationWith.
        Deck->ExportSlide(1, Jpeg, 160, 120);
        return DarkShare(PictureDecoder(Jpeg).DecodeToSize(160, 120));
    }
    double PageInk(const std::string& Path) {
        // A4 at 210 by 297 pixels makes one pixel about a millimetre.
        auto Doc = Bridge->OpenTextDocument(Path);
        return DarkShare(Doc->PagePicture(1, 210, 297));
    }
    // The office is kept from local files by a mount namespace of its own, which some
    // systems do not give (a chroot refuses the namespace's root its private mounts).
    bool FilesKeptFromTheOffice() { return Bridge->Connection().Process().FilesIsolated(); }
    static inline std::string Scratch;
    static inline LibreOfficeBridge* Bridge = nullptr;
};

TEST_F(OfficeLocalFilesTest, APresentationsLinkedLocalPictureIsNotDrawn) {
    const std::string Embedded =
        "<draw:image><office:binary-data>" + Base64(ReadAll(Picture_())) + "</office:binary-data></draw:image>";
    // The control runs before the skip, so embedded pictures are checked even where the office
    // cannot be isolated. It also shows that a low share below means an undrawn picture, not a
    // failed rendering.
    EXPECT_GT(SlideInk(Document("embedded.odp", PresentationWith(Embedded))), 0.5) << "the control draws nothing";
    if (!FilesKeptFromTheOffice()) GTEST_SKIP() << "no mount namespace for the office on this system";
    const std::string Linked = "<draw:image xlink:href=\"" + PictureUrl() +
                               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
    EXPECT_LT(SlideInk(Document("linked.odp", PresentationWith(Linked))), 0.01);
}

TEST_F(OfficeLocalFilesTest, AnRtfPictureFieldNamingALocalFileIsNotDrawn) {
    const std::string Embedded =
        "{\\pict\\pngblip\\picw400\\pich400\\picwgoal5000\\pichgoal5000 " + Hex(ReadAll(Picture_())) + "}";
    // 5000 twips are about 88 mm, so the black square covers roughly 12% of the page, well over
    // the 5% asked.
    EXPECT_GT(PageInk(Document("embedded.rtf", RtfWith(Embedded))), 0.05) << "the control draws nothing";
    if (!FilesKeptFromTheOffice()) GTEST_SKIP() << "no mount namespace for the office on this system";
    // The literal puts \\d in the file, which RTF reads as the field switch \d: the picture's data
    // is not stored in the document. Both forms have to stay undrawn.
    for (const std::string Switches : {"\\\\d", ""}) {
        // The field's result is left empty, so any ink could only come from following the link.
        const std::string Field =
            "{\\field{\\*\\fldinst INCLUDEPICTURE \"" + PictureUrl() + "\" " + Switches + "}{\\fldrslt }}";
        // Of 62,370 pixels, at most 62 may be dark.
        EXPECT_LT(PageInk(Document("linked.rtf", RtfWith(Field))), 0.001) << "switches: " << Switches;
    }
}

} // namespace
} // namespace vellora::test
