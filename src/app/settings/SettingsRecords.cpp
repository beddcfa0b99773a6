// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsRecords.h"

#include <cstring>

#include "app/settings/SettingsErrors.h"

namespace vellora {

namespace {

// Turns settings text and fonts into bytes and back. Numbers are built byte by byte, lowest first,
// so the layout depends neither on the machine's byte order nor on struct padding. The write
// stream only appends; the read stream moves forward through Take, which checks the bounds before
// giving out a pointer. Strings pass through the text encoding, while fonts are stored raw behind
// a count that tells whether one follows.
constexpr char HexDigits[] = "0123456789ABCDEF";

int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

bool IsContinuationByte(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

void PutLe(std::string& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
}

std::uint32_t GetLe(const char* In, int Bytes) {
    std::uint32_t Value = 0;
    // The step through unsigned char matters where char is signed: a byte of 0xFF would otherwise
    // extend to 0xFFFFFFFF and fill the higher bytes too.
    for (int I = 0; I < Bytes; ++I) Value |= static_cast<std::uint32_t>(static_cast<unsigned char>(In[I])) << (8 * I);
    return Value;
}

} // namespace

std::string TLogFontA::Face() const {
    // A name read from a file may fill all 32 bytes with no zero among them, so the search is
    // bounded by the array.
    const void* End = std::memchr(FaceName.data(), 0, FaceName.size());
    const std::size_t Length = End ? static_cast<const char*>(End) - FaceName.data() : FaceName.size();
    return std::string(FaceName.data(), Length);
}

void TLogFontA::SetFace(const std::string& Name) {
    // One byte stays free for the closing zero. If byte 31 of a longer name is the second of a
    // two-byte character, the loop below steps back and 30 bytes are kept.
    std::size_t Length = std::min(Name.size(), FaceName.size() - 1);
    // Never cut a UTF-8 character in two.
    while (Length < Name.size() && Length > 0 && IsContinuationByte(Name[Length])) --Length;
    // Clearing the whole array keeps the tail of an earlier, longer name out of the file and out
    // of comparisons.
    FaceName.fill(0);
    std::memcpy(FaceName.data(), Name.data(), Length);
}

std::string EncodeRecordText(const std::string& Text) {
    // Each byte becomes two digits, so at most 65535 / 2 = 32767 bytes are taken, giving 65534
    // digits, which fits the 16-bit length.
    std::size_t Length = std::min(Text.size(), MaxRecordLength / 2);
    while (Length < Text.size() && Length > 0 && IsContinuationByte(Text[Length])) --Length;
    std::string Encoded;
    Encoded.reserve(2 * Length);
    for (std::size_t I = 0; I < Length; ++I) {
        const auto Byte = static_cast<std::uint8_t>(static_cast<std::uint8_t>(Text[I]) ^ SettingsKey[I % 8]);
        Encoded.push_back(HexDigits[Byte >> 4]);
        Encoded.push_back(HexDigits[Byte & 0x0F]);
    }
    return Encoded;
}

std::string DecodeRecordText(const std::string& Encoded) {
    std::string Text;
    Text.reserve(Encoded.size() / 2);
    for (std::size_t I = 0; I + 1 < Encoded.size(); I += 2) {
        const int High = HexValue(Encoded[I]);
        const int Low = HexValue(Encoded[I + 1]);
        if (High < 0 || Low < 0) break;
        // Text.size() is the position of the byte about to be added, so it picks the key byte the
        // encoder used there, and the same exclusive or undoes itself.
        Text.push_back(static_cast<char>((High * 16 + Low) ^ SettingsKey[Text.size() % 8]));
    }
    return Text;
}

void TOrvWriteStream::WriteString(const std::string& Text) {
    const std::string Encoded = EncodeRecordText(Text);
    PutLe(Bytes_, static_cast<std::uint32_t>(Encoded.size()), 2);
    Bytes_ += Encoded;
}

void TOrvWriteStream::WriteFont(const std::optional<TFontRecord>& Font) {
    if (!Font) {
        PutLe(Bytes_, 0, 4);
        return;
    }
    const TLogFontA& F = Font->LogFont;
    PutLe(Bytes_, LogFontSize, 4);
    PutLe(Bytes_, Font->Color, 4);
    for (const std::int32_t Value : {F.Height, F.Width, F.Escapement, F.Orientation, F.Weight})
        PutLe(Bytes_, static_cast<std::uint32_t>(Value), 4);
    for (const std::uint8_t Value :
         {F.Italic, F.Underline, F.StrikeOut, F.CharSet, F.OutPrecision, F.ClipPrecision, F.Quality, F.PitchAndFamily})
        Bytes_.push_back(static_cast<char>(Value));
    // The name goes out at its full 32 bytes, zeros included: 20 bytes of integers, 8 single bytes
    // and 32 make the 60 announced by LogFontSize.
    Bytes_.append(F.FaceName.data(), F.FaceName.size());
}

const char* TOrvReadStream::Take(std::size_t Count) {
    // Compared with what is left rather than by adding to Position_, which could overflow.
    // Position_ never passes the size, so the subtraction cannot wrap.
    if (Count > Bytes_.size() - Position_) throw ESettingsReadError("it ends in the middle of a record");
    const char* At = Bytes_.data() + Position_;
    Position_ += Count;
    return At;
}

std::string TOrvReadStream::ReadString() {
    const std::uint32_t Length = GetLe(Take(2), 2);
    return DecodeRecordText(std::string(Take(Length), Length));
}

std::optional<TFontRecord> TOrvReadStream::ReadFont() {
    if (GetLe(Take(4), 4) != LogFontSize) return std::nullopt;
    TFontRecord Font;
    Font.Color = GetLe(Take(4), 4);
    // Taking all 60 bytes at once checks the bounds for the pointer steps that follow.
    const char* In = Take(LogFontSize);
    TLogFontA& F = Font.LogFont;
    for (std::int32_t* Value : {&F.Height, &F.Width, &F.Escapement, &F.Orientation, &F.Weight}) {
        *Value = static_cast<std::int32_t>(GetLe(In, 4));
        In += 4;
    }
    for (std::uint8_t* Value : {&F.Italic, &F.Underline, &F.StrikeOut, &F.CharSet, &F.OutPrecision, &F.ClipPrecision,
                                &F.Quality, &F.PitchAndFamily})
        *Value = static_cast<std::uint8_t>(*In++);
    std::memcpy(F.FaceName.data(), In, F.FaceName.size());
    return Font;
}

} // namespace vellora
