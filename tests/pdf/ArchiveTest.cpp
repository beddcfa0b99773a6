// SPDX-License-Identifier: GPL-3.0-or-later
// Archive (PDF/A) files from the writer: what each level adds to a small document,
// and the refusals for what cannot be made conformant. Real validators check whole
// conversions in tests/e2e/ArchiveOutputTest.cpp.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "pdf/PdfAction.h"
#include "pdf/PdfCompositeFont.h"
#include "pdf/PdfDocument.h"
#include "pdf/StandardWidths.h"
#include "platform/image/SrgbProfile.h"
#include "support/PdfTestSupport.h"

using namespace vellora;
using namespace vellora::test;
using namespace vellora::testing;

namespace {

// An ICC header that passes the writer's checks: version Major, colour space Space.
std::vector<std::uint8_t> FakeProfile(std::uint8_t Major = 2, const char* Space = "RGB ") {
    // The 200 bytes run past the 128-byte ICC header, so the length itself is no ground for
    // refusal. The offsets are those of the ICC header: the major version at 8, the colour space
    // at 16, the signature "acsp" at 36.
    std::vector<std::uint8_t> P(200, 0x11);
    P[8] = Major;
    // Space must have at least four characters, as four are read whatever its length; hence the
    // blank that pads "RGB ".
    for (int I = 0; I < 4; ++I) P[static_cast<std::size_t>(16 + I)] = static_cast<std::uint8_t>(Space[I]);
    for (int I = 0; I < 4; ++I) P[static_cast<std::size_t>(36 + I)] = static_cast<std::uint8_t>("acsp"[I]);
    return P;
}

// A document written into Bytes at an archive level, with a fixed clock.
struct ArchiveDocument {
    // Declared before Doc, so it is destroyed after it: the sink made below refers to this string
    // for as long as the document may hold it.
    std::string Bytes;
    TPDFDocument Doc{FixedClock};
    explicit ArchiveDocument(TPDFArchiveLevel Level, std::vector<std::uint8_t> Profile = FakeProfile(),
                             int UtcOffsetMinutes = 60) {
        // The name never leads to a file on disk, because the sink factory below ignores it and
        // hands out a StringSink on Bytes.
        Doc.SetFileName("memory.pdf");
        Doc.SetShellOpener([](const std::string&) {});
        // The lambda holds this, so an ArchiveDocument must stay where it was built; a copy or a
        // moved one would still write into the first object's Bytes.
        Doc.SetSinkFactory([this](const std::string&) { return std::make_unique<StringSink>(Bytes); });
        Doc.DocumentInfo().CreationDate.UtcOffsetMinutes = UtcOffsetMinutes;
        Doc.SetArchive({Level, std::move(Profile)});
        // The offset and the archive settings have to be in place by now. BeginDoc is where a
        // profile is refused, so a bad one throws out of this constructor.
        Doc.BeginDoc();
    }
    TPDFPage& Page() { return *Doc.CurrentPage(); }
};

// The text of object N, from "N 0 obj" to its "endobj".
std::string Object(const std::string& Pdf, int N) {
    // The leading line end keeps object 1 from being found inside "11 0 obj".
    const std::string Head = "\r\n" + std::to_string(N) + " 0 obj\r\n";
    const auto From = Pdf.find(Head);
    if (From == std::string::npos) return {};
    // Both twos account for the CR LF at the start of Head. The text ends at the first "endobj",
    // so the stream data of an object read this way must not contain that word.
    return Pdf.substr(From + 2, Pdf.find("endobj", From) - From - 2);
}

// The number after Key in Text ("/Metadata 7 0 R" gives 7), or 0.
int NumberAfter(const std::string& Text, const std::string& Key) {
    // The first match counts, so a Key needs its closing blank or bracket, and Text should be cut
    // down where the key may occur earlier. The 0 for a missing key gives an empty Object, since
    // no PDF file defines an object 0.
    const auto At = Text.find(Key);
    return At == std::string::npos ? 0 : std::atoi(Text.c_str() + At + Key.size());
}

// The bytes between "stream" CR LF and the line end before "endstream".
std::string StreamData(const std::string& Obj) {
    // The data is cut by /Length and not by a search for "endstream", so a wrong length shows up
    // as wrong data. Obj must hold a stream whose /Length is a plain number: a reference such as
    // "5 0 R" would be read as 5.
    const auto From = Obj.find("stream\r\n") + 8;
    const int Length = NumberAfter(Obj, "/Length ");
    return Obj.substr(From, static_cast<std::size_t>(Length));
}

// Part is the digit that pdfaid:part must show in the metadata for that level, and also the label
// in failure traces.
const struct Level {
    TPDFArchiveLevel Value;
    const char* Part;
} Levels[] = {{TPDFArchiveLevel::A1b, "1"}, {TPDFArchiveLevel::A2b, "2"}};

} // namespace

// The test walks from /Root to the catalog, and from there to the metadata, the output intent and
// its profile by object number. It therefore fails when an object is written but not linked, which
// a search of the whole file would miss.
TEST(ArchiveFile, TheCatalogListsUnfilteredMetadataAndAnSrgbOutputIntentAtEitherLevel) {
    for (const Level& L : Levels) {
        SCOPED_TRACE(L.Part);
        ArchiveDocument D(L.Value);
        D.Doc.EndDoc();
        const std::string& Pdf = D.Bytes;
        // The header and the binary comment stay as in a classic file.
        EXPECT_EQ(Pdf.rfind("%PDF-1.3\r\n%\xD2\xE5\xD1\xF2\r\n", 0), 0u);
        const std::string Catalog = Object(Pdf, NumberAfter(Pdf, "/Root "));
        const std::string Metadata = Object(Pdf, NumberAfter(Catalog, "/Metadata "));
        EXPECT_NE(Metadata.find("/Type /Metadata\r\n/Subtype /XML\r\n/Length "), std::string::npos) << Metadata;
        // The metadata must stay readable to tools that scan the raw file for it without decoding
        // streams, and PDF/A-1 forbids a filter here.
        EXPECT_EQ(Metadata.find("/Filter"), std::string::npos);
        const std::string Xmp = StreamData(Metadata);
        // A reverse search from position 0 can match only at the very start, so this asks whether
        // the data begins with the packet header. The three bytes in it are the UTF-8 byte order
        // mark.
        EXPECT_EQ(Xmp.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", 0), 0u);
        EXPECT_NE(Xmp.find(std::string("<pdfaid:part>") + L.Part + "</pdfaid:part>"), std::string::npos);
        EXPECT_NE(Xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
        EXPECT_TRUE(Xmp.ends_with("<?xpacket end=\"w\"?>"));
        // Together with the check above, this shows that /Length stops at the packet's end and
        // leaves out the CR LF before "endstream".
        EXPECT_NE(Metadata.find("<?xpacket end=\"w\"?>\r\nendstream"), std::string::npos);

        const auto Intents = Catalog.find("/OutputIntents [");
        ASSERT_NE(Intents, std::string::npos) << Catalog;
        // With the bracket in the key, the number read is that of the first reference in the
        // array.
        const std::string Intent = Object(Pdf, NumberAfter(Catalog, "/OutputIntents ["));
        // The subtype is GTS_PDFA1 for the second level too; the name does not follow the part
        // number.
        EXPECT_NE(Intent.find("/Type /OutputIntent\r\n/S /GTS_PDFA1\r\n"), std::string::npos) << Intent;
        EXPECT_NE(Intent.find("/OutputConditionIdentifier (sRGB IEC61966-2.1)"), std::string::npos);
        const std::string Profile = Object(Pdf, NumberAfter(Intent, "/DestOutputProfile "));
        EXPECT_NE(Profile.find("/N 3\r\n"), std::string::npos) << Profile;
        // StreamData decodes nothing, so equality also shows that the profile is stored
        // unfiltered, byte for byte.
        const std::vector<std::uint8_t> Given = FakeProfile();
        EXPECT_EQ(StreamData(Profile), std::string(Given.begin(), Given.end()));

        // The file identifier stays in the trailer, the same twice.
        EXPECT_NE(Pdf.find("/ID [<" + D.Doc.FileID() + "><" + D.Doc.FileID() + ">]"), std::string::npos);
    }
}

// One value goes into five fields at once and is then looked for in two spellings, as a PDF string
// and as XML text. Validators compare the two places, so a character replaced or dropped in one
// must be treated alike in the other.
TEST(ArchiveFile, TheInformationDictionaryAndTheMetadataSayTheSame) {
    const struct {
        const char* Value;
        // ASCII text is a literal string with its parentheses escaped; other text is UTF-16BE in
        // hex after the mark FEFF. Beyond the 16-bit range a surrogate pair is written: the last
        // but three case is U+1F600, and 1F600 less 10000 is F600, which splits into D83D and
        // DE00.
        const char* Info;
        // The same text in UTF-8, with the XML special characters as entities. Control characters,
        // the tab included, are dropped in both places, an invalid byte becomes "?" in both, and
        // an empty value still gets its element.
        const char* Xmp;
    } Cases[] = {
        {"Report (draft)", "(Report \\(draft\\))", "Report (draft)"},
        {"R&D <1> \"q\"", "(R&D <1> \"q\")", "R&amp;D &lt;1&gt; &quot;q&quot;"},
        {"Zoë", "<FEFF005A006F00EB>", "Zoë"},
        {"机密", "<FEFF673A5BC6>", "机密"},
        {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>", "\xF0\x9F\x98\x80"},
        // Control characters have no place in XML; a stray byte is no character.
        {"a\x01"
         "b\tc",
         "(abc)", "abc"},
        {"x\xFFy", "(x?y)", "x?y"},
        {"", "()", ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        ArchiveDocument D(TPDFArchiveLevel::A1b);
        D.Doc.DocumentInfo().SetTitle(C.Value);
        D.Doc.DocumentInfo().SetAuthor(C.Value);
        D.Doc.DocumentInfo().SetSubject(C.Value);
        D.Doc.DocumentInfo().SetKeywords(C.Value);
        D.Doc.DocumentInfo().SetCreator(C.Value);
        D.Doc.EndDoc();
        // The search starts at the last "trailer", so that nothing earlier in the file can be
        // taken for the /Info reference.
        const std::string Info = Object(D.Bytes, NumberAfter(D.Bytes.substr(D.Bytes.rfind("trailer")), "/Info "));
        for (const char* Key : {"/Title ", "/Author ", "/Subject ", "/Keywords ", "/Creator "})
            EXPECT_NE(Info.find(std::string(Key) + C.Info + "\r\n"), std::string::npos) << Key << Info;
        const std::string X = C.Xmp;
        EXPECT_NE(D.Bytes.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + X + "</rdf:li>"),
                  std::string::npos);
        // The author becomes dc:creator, while the dictionary's /Creator becomes xmp:CreatorTool
        // below; the two are easily swapped. All fields hold the same value here, so a swap
        // between them would go unnoticed.
        EXPECT_NE(D.Bytes.find("<dc:creator><rdf:Seq><rdf:li>" + X + "</rdf:li>"), std::string::npos);
        EXPECT_NE(D.Bytes.find("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + X + "</rdf:li>"),
                  std::string::npos);
        EXPECT_NE(D.Bytes.find("<pdf:Keywords>" + X + "</pdf:Keywords>"), std::string::npos);
        EXPECT_NE(D.Bytes.find("<xmp:CreatorTool>" + X + "</xmp:CreatorTool>"), std::string::npos);
        // Nothing in this test sets the producer; the writer supplies it, and it too must agree in
        // both places.
        EXPECT_NE(Info.find("/Producer (Vellora Converter 2.x)"), std::string::npos);
        EXPECT_NE(D.Bytes.find("<pdf:Producer>Vellora Converter 2.x</pdf:Producer>"), std::string::npos);
    }
}

// The offset is only named, not applied: the clock's 01:02:03 stays the same in every case.
TEST(ArchiveFile, DatesNameTheirOffsetFromUtcInBothPlaces) {
    const struct {
        // In minutes, east of UTC positive. The sign is written once for hours and minutes
        // together: -330 is 5 * 60 + 30 below zero, so -05'30' and -05:30. Zero is still written
        // out, as +00'00'.
        int Offset;
        const char* Info;
        const char* Xmp;
    } Cases[] = {
        {0, "D:20261216010203+00'00'", "2026-12-16T01:02:03+00:00"},
        {60, "D:20261216010203+01'00'", "2026-12-16T01:02:03+01:00"},
        {-330, "D:20261216010203-05'30'", "2026-12-16T01:02:03-05:30"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Offset);
        ArchiveDocument D(TPDFArchiveLevel::A2b, FakeProfile(), C.Offset);
        D.Doc.EndDoc();
        EXPECT_NE(D.Bytes.find(std::string("/CreationDate (") + C.Info + ")"), std::string::npos);
        EXPECT_NE(D.Bytes.find(std::string("<xmp:CreateDate>") + C.Xmp + "</xmp:CreateDate>"), std::string::npos);
    }
}

// The replacement faces must be installed where the test runs, as their outlines go into the file.
TEST(ArchiveFile, StandardFontsAreDrawnWithEmbeddedFacesOfTheSameWidths) {
    const struct {
        const char* Asked;
        std::uint8_t Style;
        const char* Face;
        // Index into the standard width tables: a family base of 0, 4 or 8 plus the style. Times
        // with style 2 is 4 + 2 = 6, Courier with style 3 is 8 + 3 = 11. An unknown face is
        // measured as plain Helvetica, index 0.
        int StdIndex;
    } Cases[] = {
        {"Helvetica", 0, "Liberation Sans", 0},
        {"helvetica", 1, "Liberation Sans", 1},
        {"Times", 2, "Liberation Serif", 6},
        {"Courier", 3, "Liberation Mono", 11},
        {"No Such Face Anywhere", 0, "Liberation Sans", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Asked);
        ArchiveDocument D(TPDFArchiveLevel::A1b);
        D.Page().SetFont(C.Asked, C.Style, 12);
        D.Page().TextOut(10, 10, 0, "Widths Wim");
        // The font is looked up by the name that was asked for, though its Name is then that of
        // the face that replaced it.
        TPDFFont* Font = D.Doc.Fonts().GetFont(C.Asked, C.Style);
        EXPECT_FALSE(Font->IsStandard);
        EXPECT_EQ(Font->Name, C.Face);
        EXPECT_EQ(Font->Style, C.Style);
        // The ascent must match exactly, while the widths below may be off by one unit.
        EXPECT_EQ(Font->GetAscent(), StandardFontAscent(C.StdIndex));
        // Text is laid out as with the standard font.
        for (unsigned char Code : std::string("AWaim 0."))
            EXPECT_NEAR(Font->CharWidth(Code), StandardWidths[C.StdIndex][Code], 1) << Code;
        D.Doc.EndDoc();
        // /FontFile2 is the key of an embedded TrueType program; a /Type1 font would mean that a
        // standard font was still referred to by name.
        EXPECT_NE(D.Bytes.find("/FontFile2 "), std::string::npos);
        EXPECT_EQ(D.Bytes.find("/Subtype /Type1"), std::string::npos);
    }
}

// The two refusals come at different times: a symbolic font is refused as soon as it is set or
// drawn with, a font on the document's own list only in EndDoc.
TEST(ArchiveFile, FontsThatCannotBeEmbeddedStopTheFileWithASentence) {
    for (const char* Symbolic : {"Symbol", "ZapfDingbats"}) {
        ArchiveDocument D(TPDFArchiveLevel::A2b);
        try {
            D.Page().SetFont(Symbolic, 0, 12);
            D.Page().TextOut(10, 10, 0, "abc");
            ADD_FAILURE() << Symbolic << " was accepted";
        } catch (const TPDFException& E) {
            EXPECT_EQ(std::string(E.what()),
                      std::string("The font ") + Symbolic + " cannot be embedded, which a PDF/A file requires");
        }
    }

    // A face the document keeps from embedding fails the document, which leaves no file.
    TempDir Dir;
    // This document writes to a real folder, not to a string, because the check at the end is that
    // the folder stays empty.
    TPDFDocument Doc(FixedClock);
    Quiet(Doc);
    Doc.SetFileName(Dir.File("kept.pdf"));
    // The list entry is in lower case and the font is asked for as "DejaVu Sans", so the match
    // must ignore case.
    Doc.NonEmbeddedFont().push_back("dejavu sans");
    Doc.SetArchive({TPDFArchiveLevel::A1b, FakeProfile()});
    Doc.BeginDoc();
    Doc.CurrentPage()->SetFont("DejaVu Sans", 0, 12);
    Doc.CurrentPage()->TextOut(10, 10, 0, "abc");
    try {
        Doc.EndDoc();
        ADD_FAILURE() << "a font kept from embedding was written";
    } catch (const TPDFException& E) {
        EXPECT_EQ(std::string(E.what()),
                  "The font DejaVu Sans is kept from embedding, which a PDF/A file does not allow");
    }
    // Neither the target nor any partly written or temporary file may remain beside it.
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
}

TEST(ArchiveFile, AFaceWhoseLicenceForbidsEmbeddingIsRefused) {
    // A face of nothing but an "OS/2" table with the given bytes.
    struct Os2Only final : FontTableSource {
        // No value means that the face has no such table, which is not the same as a table too
        // short to read.
        std::optional<std::vector<std::uint8_t>> Os2;
        std::optional<FontBytes> Table(std::uint32_t Tag) const override {
            if (Tag != FontTag("OS/2") || !Os2) return std::nullopt;
            return FontBytes(*Os2);
        }
        // With no whole font to offer, the verdict can rest on the table alone.
        std::optional<FontBytes> WholeFont() const override { return std::nullopt; }
    };
    auto WithFsType = [](unsigned FsType) {
        std::vector<std::uint8_t> T(96, 0);
        // fsType is the big-endian 16-bit number at offset 8 of the table: 0x0108 is stored as
        // 0x01, 0x08.
        T[8] = static_cast<std::uint8_t>(FsType >> 8);
        T[9] = static_cast<std::uint8_t>(FsType);
        return T;
    };
    const struct {
        const char* Name;
        std::optional<std::vector<std::uint8_t>> Os2;
        // The restricted bit 0x0002 refuses only when it stands alone; a preview or editing bit
        // beside it wins. The subsetting bit does not refuse, the bitmap-only bit does. A missing
        // table, or one of 9 bytes that ends in the middle of fsType, forbids nothing.
        bool Embeddable;
    } Cases[] = {
        {"installable", WithFsType(0), true},
        {"restricted", WithFsType(0x0002), false},
        {"restricted but previewable", WithFsType(0x0002 | 0x0004), true},
        {"restricted but editable", WithFsType(0x0002 | 0x0008), true},
        {"editable, no subsetting", WithFsType(0x0008 | 0x0100), true},
        {"bitmaps only", WithFsType(0x0200), false},
        {"no OS/2 table", std::nullopt, true},
        {"a table cut before fsType", std::vector<std::uint8_t>(9, 0xFF), true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Os2Only Face;
        Face.Os2 = C.Os2;
        EXPECT_EQ(MayBeEmbedded(Face), C.Embeddable);
        if (C.Embeddable) continue;
        try {
            // The name in the message is the one passed in, as this face has no name table to take
            // it from.
            CheckEmbeddable(Face, "Locked Sans");
            ADD_FAILURE() << "accepted";
        } catch (const EPdfArchiveError& E) {
            EXPECT_EQ(std::string(E.what()),
                      "The font Locked Sans may not be embedded by its licence, which a PDF/A file requires");
        }
    }
}

TEST(ArchiveFile, CompositeFontsNameTheirGlyphsInACIDSet) {
    const struct {
        std::vector<std::uint16_t> CIDs;
        // CID n is bit 7 - n % 8 of byte n / 8, the highest bit first. CID 9 gives 0x40 in the
        // second byte; 7 and 6 give 0x01 and 0x02, together 0x03. The length ends at the highest
        // CID, order and repeats do not matter, CID 0 is not added by itself, and no CIDs give no
        // bytes.
        std::vector<std::uint8_t> Bits;
    } Cases[] = {
        {{0}, {0x80}}, {{0, 9}, {0x80, 0x40}}, {{15, 0, 15}, {0x80, 0x01}}, {{7, 6}, {0x03}}, {{}, {}},
    };
    for (const auto& C : Cases) EXPECT_EQ(CIDSetBits(C.CIDs), C.Bits);

    for (const bool Archive : {true, false}) {
        SCOPED_TRACE(Archive);
        std::string Bytes;
        TPDFDocument Doc(FixedClock);
        Quiet(Doc);
        Doc.SetFileName("memory.pdf");
        Doc.SetSinkFactory([&Bytes](const std::string&) { return std::make_unique<StringSink>(Bytes); });
        if (Archive) Doc.SetArchive({TPDFArchiveLevel::A1b, FakeProfile()});
        Doc.BeginDoc();
        Doc.CurrentPage()->SetFont("DejaVu Sans", 0, 12);
        Doc.CurrentPage()->UnicodeTextOut(10, 10, 0, "Ωμέγα");
        Doc.EndDoc();
        const auto Descriptor = Bytes.find("/Type /FontDescriptor");
        ASSERT_NE(Descriptor, std::string::npos);
        const std::string Dict = Bytes.substr(Descriptor, Bytes.find(">>", Descriptor) - Descriptor);
        // Comparing with Archive checks both directions: the set must be there in an archive file
        // and absent from a classic one.
        EXPECT_EQ(Dict.find("/CIDSet ") != std::string::npos, Archive) << Dict;
    }
}

TEST(ArchiveFile, LinksPrintAndNeverHide) {
    const struct {
        std::uint8_t Flags;
        const char* Classic;
        // The annotation flags with invisible (1), hidden (2) and no-view (32) cleared and print
        // (4) set; others stay. So 2 + 32 = 34 becomes 4, and 1 + 4 + 16 = 21 becomes 20. A
        // classic file writes the flags as given.
        const char* Archive;
    } Cases[] = {{0, "/F 0", "/F 4"}, {2 | 32, "/F 34", "/F 4"}, {1 | 4 | 16, "/F 21", "/F 20"}};
    for (const auto& C : Cases) {
        for (const bool Archive : {false, true}) {
            std::string Bytes;
            TPDFDocument Doc(FixedClock);
            Quiet(Doc);
            Doc.SetFileName("memory.pdf");
            Doc.SetSinkFactory([&Bytes](const std::string&) { return std::make_unique<StringSink>(Bytes); });
            if (Archive) Doc.SetArchive({TPDFArchiveLevel::A2b, FakeProfile()});
            Doc.BeginDoc();
            TPDFActionAnnotation* Link = TPDFActionAnnotation::Create(Doc.CurrentPage());
            Link->Flags = C.Flags;
            Link->SetBox({10, 10, 100, 30});
            Doc.EndDoc();
            // The line end keeps "/F 4" from matching a longer number such as "/F 40".
            EXPECT_NE(Bytes.find(std::string(Archive ? C.Archive : C.Classic) + "\r\n"), std::string::npos)
                << int(C.Flags) << " " << Archive;
        }
    }
}

TEST(ArchiveFile, PicturesEndBeforeALineEndAndCmykOnesAreRefused) {
    TempDir Dir;
    WriteFile(Dir.File("gray.jpg"), MakeJpeg({.Components = 1}));
    WriteFile(Dir.File("cmyk.jpg"), MakeJpeg({.Components = 4}));
    {
        ArchiveDocument D(TPDFArchiveLevel::A1b);
        D.Page().DrawImage(D.Doc.AddImageFromFile(Dir.File("gray.jpg")), 0, 0, 100, 100);
        D.Doc.EndDoc();
        const std::string Jpeg = ReadFile(Dir.File("gray.jpg"));
        // The JPEG goes in byte for byte, followed by a CR LF that /Length, checked next, does not
        // count.
        EXPECT_NE(D.Bytes.find(Jpeg + "\r\nendstream"), std::string::npos);
        EXPECT_NE(D.Bytes.find("/Length " + std::to_string(Jpeg.size()) + "\r\n"), std::string::npos);
    }
    ArchiveDocument D(TPDFArchiveLevel::A2b);
    // Adding and drawing the picture stand outside the try block: they must succeed, and the
    // refusal is expected only from EndDoc.
    D.Page().DrawImage(D.Doc.AddImageFromFile(Dir.File("cmyk.jpg")), 0, 0, 100, 100);
    try {
        D.Doc.EndDoc();
        ADD_FAILURE() << "a CMYK picture went into an archive file";
    } catch (const TPDFException& E) {
        EXPECT_EQ(std::string(E.what()),
                  "A picture in CMYK colours cannot go into a PDF/A file, which has only an sRGB profile");
    }
}

TEST(ArchiveFile, ProfilesTheLevelCannotUseAreRefusedBeforeTheFileStarts) {
    std::vector<std::uint8_t> CutShort = FakeProfile();
    // 100 bytes end inside the 128-byte ICC header, after the version, colour space and signature,
    // so only the length can give this profile away.
    CutShort.resize(100);
    const struct {
        const char* Name;
        TPDFArchiveLevel Level;
        // The last case needs ReadSrgbProfile to find a profile on the machine: an empty one would
        // be refused like the first case.
        std::vector<std::uint8_t> Profile;
        const char* Error; // null: accepted
    } Cases[] = {
        {"none", TPDFArchiveLevel::A2b, {}, "The PDF/A file needs an sRGB colour profile, and none could be read"},
        {"cut short", TPDFArchiveLevel::A2b, CutShort,
         "The PDF/A file needs an sRGB colour profile, and none could be read"},
        {"CMYK", TPDFArchiveLevel::A2b, FakeProfile(2, "CMYK"),
         "The PDF/A file needs an RGB colour profile, and the one given is not"},
        {"version 4, first level", TPDFArchiveLevel::A1b, FakeProfile(4),
         "A PDF/A-1 file needs a colour profile older than version 4"},
        {"version 4, second level", TPDFArchiveLevel::A2b, FakeProfile(4), nullptr},
        {"the installed sRGB profile, first level", TPDFArchiveLevel::A1b, ReadSrgbProfile(), nullptr},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TempDir Dir;
        TPDFDocument Doc(FixedClock);
        Quiet(Doc);
        Doc.SetFileName(Dir.File("out.pdf"));
        // SetArchive takes any profile without complaint, as it stands outside the try block; the
        // verdict comes from BeginDoc.
        Doc.SetArchive({C.Level, C.Profile});
        if (C.Error) {
            try {
                Doc.BeginDoc();
                ADD_FAILURE() << "accepted";
            } catch (const TPDFException& E) {
                EXPECT_EQ(std::string(E.what()), C.Error);
            }
            // A refused document must not count as started.
            EXPECT_FALSE(Doc.Printing());
            continue;
        }
        Doc.BeginDoc();
        Doc.EndDoc();
        EXPECT_EQ(QpdfProblems(Dir, Dir.File("out.pdf")), "");
    }
}

TEST(ArchiveFile, WithoutALevelTheFileKeepsItsClassicBytes) {
    auto Write = [](bool SetNone) {
        std::string Bytes;
        TPDFDocument Doc(FixedClock);
        Quiet(Doc);
        Doc.SetFileName("memory.pdf");
        Doc.SetSinkFactory([&Bytes](const std::string&) { return std::make_unique<StringSink>(Bytes); });
        // A usable profile is passed along on purpose: the level alone decides, and with None the
        // profile must leave no trace.
        if (SetNone) Doc.SetArchive({TPDFArchiveLevel::None, FakeProfile()});
        Doc.BeginDoc();
        Doc.CurrentPage()->SetFont("Helvetica", 0, 12);
        Doc.CurrentPage()->TextOut(10, 10, 0, "Plain");
        Doc.EndDoc();
        return Bytes;
    };
    const std::string Classic = Write(false);
    // Whole files can be compared because the clock is fixed; with a running one the creation
    // dates could differ.
    EXPECT_EQ(Write(true), Classic);
    EXPECT_NE(Classic.find("/BaseFont /Helvetica\r\n"), std::string::npos);
    // A classic date ends without an offset from UTC, unlike those of the archive levels.
    EXPECT_NE(Classic.find("/CreationDate (D:20261216010203)"), std::string::npos);
    EXPECT_EQ(Classic.find("/Metadata"), std::string::npos);
}
