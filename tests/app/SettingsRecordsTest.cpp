// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's records and their order, byte for byte, and the reader's
// behaviour on files that end early or name what is not there.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings/ControlLine.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/SettingsErrors.h"
#include "app/settings/SettingsRecords.h"

namespace vellora::test {
namespace {

// Turns numbers from 0 to 255 into a string of one byte each, so an expected record can hold zero
// bytes at which a plain literal would end. The writer tests join such pieces to spell a record
// out by hand, independently of the stream they check.
std::string Bytes(std::initializer_list<int> Values) {
    std::string Out;
    for (int V : Values) Out.push_back(static_cast<char>(V));
    return Out;
}

// The length takes two bytes, low byte first, and counts hex digits, not characters: "AB" gives 4.
// An empty text is the two zero length bytes alone.
TEST(SettingsRecordsTest, AStringRecordIsItsLengthThenTheKeyedHexDigits) {
    TOrvWriteStream Out;
    Out.WriteString("AB");
    Out.WriteString("");
    // 'A' ^ 0x56 = 0x17, 'B' ^ 0x65 = 0x27.
    EXPECT_EQ(Out.Bytes(), Bytes({4, 0}) + "1727" + Bytes({0, 0}));
}

TEST(SettingsRecordsTest, TheKeyRepeatsEveryEightBytes) {
    // Nine zero bytes: the key itself, then its first byte again.
    EXPECT_EQ(EncodeRecordText(std::string(9, '\0')), "56656C6C6F72613256");
}

// A missing font is written as a count of zero with nothing after it, so the count alone tells the
// reader whether a colour and a font block follow.
TEST(SettingsRecordsTest, AFontRecordIsCountColourAndTheSixtyByteLogFont) {
    TFontRecord Font;
    Font.Color = 0x80000008;
    Font.LogFont.Height = -11;
    Font.LogFont.Weight = 700;
    Font.LogFont.Italic = 1;
    Font.LogFont.CharSet = 1;
    Font.LogFont.SetFace("Arial");
    TOrvWriteStream Out;
    Out.WriteFont(Font);
    Out.WriteFont(std::nullopt);

    // The count of 60 covers the font block only; the four colour bytes behind it are not in it.
    // Both numbers are stored low byte first.
    std::string Expected = Bytes({60, 0, 0, 0, 0x08, 0, 0, 0x80});
    // Height -11 is F5 FF FF FF in two's complement, twelve zero bytes stand for the fields left
    // unset, and weight 700 is 0x2BC, so BC 02 00 00.
    Expected += Bytes({0xF5, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xBC, 0x02, 0, 0});
    Expected += Bytes({1, 0, 0, 1, 0, 0, 0, 0});
    // Five letters and 27 zeros fill the 32-byte face field; 20 + 8 + 32 bytes make the 60 of the
    // count.
    Expected += "Arial" + std::string(27, '\0');
    Expected += Bytes({0, 0, 0, 0});
    EXPECT_EQ(Out.Bytes(), Expected);

    TOrvReadStream In(Out.Bytes());
    EXPECT_EQ(In.ReadFont(), Font);
    EXPECT_EQ(In.ReadFont(), std::nullopt);
    EXPECT_TRUE(In.AtEnd());
}

TEST(SettingsRecordsTest, TextsRoundTripAndLongOnesAreCutAtAWholeCharacter) {
    // 300 characters become 600 digits, which is 0x258, so the last text needs the high byte of
    // the length too.
    for (const std::string& Text : {std::string("C:/a,b/c.doc"), std::string("水印 ünïcode"), std::string(300, 'x')}) {
        TOrvWriteStream Out;
        Out.WriteString(Text);
        EXPECT_EQ(TOrvReadStream(Out.Bytes()).ReadString(), Text);
    }
    // 20000 three-byte characters do not fit in 65535 digits: 10922 of them do.
    std::string Long;
    for (int I = 0; I < 20000; ++I) Long += "水";
    TOrvWriteStream Out;
    // Each character takes 6 digits: 65535 / 6 is 10922 with 3 left over, so 65532 digits are
    // written. A cut at the limit itself would leave part of a UTF-8 character at the end.
    Out.WriteString(Long);
    const std::string Back = TOrvReadStream(Out.Bytes()).ReadString();
    EXPECT_EQ(Back.size(), 10922u * 3);
    EXPECT_EQ(Back, Long.substr(0, Back.size()));
}

// Pairs decoded before the fault are kept and nothing is thrown. In "172" the single digit left
// over is dropped, and the space in "1727 9" is not skipped but spoils its pair. "6c" equals the
// key's third byte, so it decodes to a zero byte, which stays in the text.
TEST(SettingsRecordsTest, DecodingStopsAtTheFirstPairThatIsNotHexadecimal) {
    const struct {
        std::string Encoded, Text;
    } Cases[] = {
        {"1727", "AB"},
        {"1727ZZ27", "AB"},
        {"17G727", "A"},
        {"172", "A"},
        {"", ""},
        {"1727 9", "AB"},
        {"17276c", std::string("AB\0", 3)}, // lower-case digits are read too
    };
    for (const auto& C : Cases) EXPECT_EQ(DecodeRecordText(C.Encoded), C.Text) << C.Encoded;
}

// The string record is 2 + 36 = 38 bytes and the font record 4 + 4 + 60 = 68, so the cuts run from
// 0 to 105. At cut 38 the string reads whole and ReadFont meets the end of the data: it has to
// throw there, not report a missing font.
TEST(SettingsRecordsTest, ARecordCutShortFailsToReadWhereverItIsCut) {
    TOrvWriteStream Out;
    Out.WriteString("edtText,Text,hello");
    TFontRecord Font;
    Font.LogFont.SetFace("DejaVu Sans");
    Out.WriteFont(Font);
    const std::string Whole = Out.Bytes();
    for (std::size_t Cut = 0; Cut < Whole.size(); ++Cut) {
        TOrvReadStream In(Whole.substr(0, Cut));
        EXPECT_THROW(
            {
                In.ReadString();
                In.ReadFont();
            },
            ESettingsReadError)
            << "cut at " << Cut;
    }
}

TEST(SettingsRecordsTest, AFaceNameFillsAtMostThirtyOneBytes) {
    TLogFontA F;
    // The last of the 32 bytes stays free for the terminating zero.
    F.SetFace(std::string(40, 'N'));
    EXPECT_EQ(F.Face(), std::string(31, 'N'));
    F.SetFace("ab" + std::string(15, '\0') + "z");
    EXPECT_EQ(F.Face(), "ab");
    // Ten three-byte characters: the eleventh byte ends a character, the 31st does not.
    std::string Wide;
    for (int I = 0; I < 11; ++I) Wide += "字";
    // The text is 33 bytes long. Filling all 31 would take one byte of the eleventh character, so
    // the face ends after the tenth, at 30.
    F.SetFace(Wide);
    EXPECT_EQ(F.Face(), Wide.substr(0, 30));
}

// The value is the whole rest of the line, so paths and texts may contain commas without any
// escaping. A line with fewer than two commas gives no result.
TEST(ControlLineTest, OnlyTheFirstTwoCommasSplit) {
    const struct {
        std::string Line;
        std::optional<std::vector<std::string>> Parts;
    } Cases[] = {
        {"edtText,Text,a,b,c", std::vector<std::string>{"edtText", "Text", "a,b,c"}},
        {"edtpicpdf,Text,", std::vector<std::string>{"edtpicpdf", "Text", ""}},
        {",,", std::vector<std::string>{"", "", ""}},
        {"edtText,Text", std::nullopt},
        {"no commas", std::nullopt},
    };
    for (const auto& C : Cases) {
        const auto Line = SplitControlLine(C.Line);
        ASSERT_EQ(Line.has_value(), C.Parts.has_value()) << C.Line;
        if (!Line) continue;
        EXPECT_EQ((std::vector<std::string>{Line->Control, Line->Property, Line->Value}), *C.Parts);
        EXPECT_EQ(FormatControlLine(*Line), C.Line);
    }
}

// When written, "<Br>" follows every item, the last one included. When read, that final "<Br>"
// does not start another, empty item, and a last item without it still counts, as "c" does in
// "b<BR>c".
TEST(ControlLineTest, ComboValuesCarryTheIndexAndTheItems) {
    EXPECT_EQ(FormatComboItems({0, {"1", "2", "3", "4", "6", "9"}}), "0^1<Br>2<Br>3<Br>4<Br>6<Br>9<Br>");
    const struct {
        std::string Value;
        int Index;
        std::vector<std::string> Items;
    } Cases[] = {
        {"3^1<Br>2<Br>3<Br>4<Br>6<Br>9<Br>", 3, {"1", "2", "3", "4", "6", "9"}},
        {"1<Br>2<Br>", 0, {"1", "2"}},         // no "^": index 0
        {"x^a<bR>b<BR>c", 0, {"a", "b", "c"}}, // index not a number; "<Br>" in any case
        {"2^a^b<Br>", 2, {"a^b"}},             // only the first "^" splits
        {"-1^<Br><Br>z", -1, {"", "", "z"}},   // empty items stay
        {"1^", 1, {}},
    };
    for (const auto& C : Cases) {
        const ComboItems Combo = ParseComboItems(C.Value);
        EXPECT_EQ(Combo.ItemIndex, C.Index) << C.Value;
        EXPECT_EQ(Combo.Items, C.Items) << C.Value;
    }
}

// The whole text has to be one number that fits. A trailing letter, a leading space, a second sign
// or a value beyond the range gives no result, not a partial or clamped one.
TEST(ControlLineTest, IntegersAreWholeDecimalNumbers) {
    EXPECT_EQ(ParseInteger("42"), 42);
    EXPECT_EQ(ParseInteger("-7"), -7);
    EXPECT_EQ(ParseInteger("+7"), 7);
    for (const char* Bad : {"", "4x", " 4", "+-4", "99999999999", "0x10", "-"})
        EXPECT_EQ(ParseInteger(Bad), std::nullopt) << Bad;
}

// Forms that record what the reader applies to them.
class RecordingForms final : public ISettingsForms {
public:
    // Writes through a reference into the log of the enclosing RecordingForms, so form lookups,
    // control lines and fonts stand in one list in the order the reader made the calls.
    class Form final : public ISettingsForm {
    public:
        explicit Form(std::vector<std::string>& Log) : Log_(Log) {}
        void ApplyControl(const ControlLine& Line) override { Log_.push_back(FormatControlLine(Line)); }
        bool HasFontButton(const std::string& Name) override { return Name == "BitBtn1"; }
        void ApplyFont(const std::string& Name, const TFontRecord& Font) override {
            Log_.push_back("font " + Name + " " + Font.LogFont.Face());
        }

    private:
        std::vector<std::string>& Log_;
    };
    ISettingsForm* FindForm(const std::string& Name) override {
        Log.push_back("form " + Name);
        // Both known names lead to the same Form_, so a control entry does not tell its form; the
        // "form ..." entry before it does. Any other name is logged first and then answered with
        // null.
        return Name == "Frmwordtopdf" || Name == "FrmSetWaterMark" ? &Form_ : nullptr;
    }
    std::vector<std::string> Log;

private:
    Form Form_{Log};
};

TFontRecord FontNamed(const std::string& Face) {
    TFontRecord Font;
    Font.LogFont.SetFace(Face);
    return Font;
}

// "Gone" is a button that HasFontButton denies, and its font stands before BitBtn1's. The reader
// has to consume the unwanted record all the same, or it would look for the next name at the wrong
// byte.
std::string SampleFile() {
    TOrvWriteStream Out;
    WriteSettingsDocument(Out, {{"Frmwordtopdf", {{"edtpic", "Text", "a,b"}, {"ckbopen", "checked", "True"}}, {}},
                                {"FrmSetWaterMark",
                                 {{"edtText", "Text", "DRAFT"}},
                                 {{"Gone", FontNamed("Ghost")}, {"BitBtn1", FontNamed("DejaVu Sans")}}}});
    return Out.Bytes();
}

TEST(SettingsDocumentTest, TheReaderAppliesEveryRecordInOrderAndSkipsFontsOfMissingButtons) {
    RecordingForms Forms;
    TOrvReadStream In(SampleFile());
    ReadSettingsDocument(In, Forms);
    EXPECT_EQ(Forms.Log,
              (std::vector<std::string>{"form Frmwordtopdf", "edtpic,Text,a,b", "ckbopen,checked,True",
                                        "form FrmSetWaterMark", "edtText,Text,DRAFT", "font BitBtn1 DejaVu Sans"}));
    EXPECT_TRUE(In.AtEnd());
}

TEST(SettingsDocumentTest, AFormNameNoFormHasEndsTheReading) {
    TOrvWriteStream Out;
    WriteSettingsDocument(
        Out, {{"NoSuchForm", {{"edtText", "Text", "x"}}, {}}, {"Frmwordtopdf", {{"edtpic", "Text", "y"}}, {}}});
    RecordingForms Forms;
    TOrvReadStream In(Out.Bytes());
    // Returns normally, since an unknown form is no read error. Had the reader gone on, "form
    // Frmwordtopdf" would be in the log.
    ReadSettingsDocument(In, Forms);
    EXPECT_EQ(Forms.Log, (std::vector<std::string>{"form NoSuchForm"}));
}

TEST(SettingsDocumentTest, AFileCutShortKeepsWhatWasAppliedBeforeTheCut) {
    const std::string Whole = SampleFile();
    // Cut inside the watermark dialog's first control line.
    TOrvWriteStream Head;
    WriteSettingsDocument(Head, {{"Frmwordtopdf", {{"edtpic", "Text", "a,b"}, {"ckbopen", "checked", "True"}}, {}}});
    // Without its 44-byte end record (21 characters, 42 digits and the length), Head is as long as
    // the first form's part of Whole. Then come the second form's opening line (2 + 56), its name
    // (2 + 30) and 5 bytes of its first control line: the length and three digits.
    const std::size_t Cut = Head.Bytes().size() - 44 + 2 + 56 + 2 + 30 + 5;
    RecordingForms Forms;
    TOrvReadStream In(Whole.substr(0, Cut));
    EXPECT_THROW(ReadSettingsDocument(In, Forms), ESettingsReadError);
    EXPECT_EQ(Forms.Log, (std::vector<std::string>{"form Frmwordtopdf", "edtpic,Text,a,b", "ckbopen,checked,True",
                                                   "form FrmSetWaterMark"}));
}

} // namespace
} // namespace vellora::test
