// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vellora {

// The two kinds of record the settings file is made of; the file has no header.
//
// String record: a 16-bit little-endian length L, then L characters: each byte of
// the text, combined by exclusive or with byte (i mod 8) of SettingsKey, as two
// upper-case hexadecimal digits. The key is part of the file format (a file is read
// with the key that wrote it); it hides nothing and protects nothing.
//
// Font record: a 32-bit little-endian count, 60 when a font follows and 0 when not;
// then the 32-bit colour number and the 60-byte LOGFONTA structure, not encoded.

inline constexpr std::array<std::uint8_t, 8> SettingsKey = {0x56, 0x65, 0x6C, 0x6C, 0x6F, 0x72, 0x61, 0x32};

// The longest encoded text a string record holds; longer texts are cut at a whole
// character before it.
inline constexpr std::size_t MaxRecordLength = 65535;

// LOGFONTA as the file lays it out: five 32-bit signed integers, eight bytes and a
// 32-byte face name ending in a zero byte, 60 bytes in all.
struct TLogFontA {
    std::int32_t Height = 0; // negative: the character height in pixels at 96 per inch
    std::int32_t Width = 0;
    std::int32_t Escapement = 0;
    std::int32_t Orientation = 0;
    std::int32_t Weight = 400; // 400 normal, 700 bold
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::uint8_t StrikeOut = 0;
    std::uint8_t CharSet = 1; // DEFAULT_CHARSET
    std::uint8_t OutPrecision = 0;
    std::uint8_t ClipPrecision = 0;
    std::uint8_t Quality = 0;
    std::uint8_t PitchAndFamily = 0;
    std::array<char, 32> FaceName{};

    // The face name up to its first zero byte (at most 32 bytes).
    std::string Face() const;
    // Sets the face name, cut to 31 bytes at a whole UTF-8 character.
    void SetFace(const std::string& Name);
    bool operator==(const TLogFontA&) const = default;
};

inline constexpr std::uint32_t LogFontSize = 60;

// A button's font: its colour number (red in the low byte, or a system colour with
// the high bit set) and its LOGFONTA.
struct TFontRecord {
    std::uint32_t Color = 0;
    TLogFontA LogFont;
    bool operator==(const TFontRecord&) const = default;
};

// The encoded form of Text (without the length), cut to MaxRecordLength.
std::string EncodeRecordText(const std::string& Text);
// Decodes pairs of hexadecimal digits up to the first pair that is not one; a
// trailing odd digit is ignored.
std::string DecodeRecordText(const std::string& Encoded);

// Writes records into memory; the caller stores the bytes (SaveSettingsFile).
class TOrvWriteStream {
public:
    void WriteString(const std::string& Text);
    // A font record: count 60 and the font, or count 0 when Font is empty.
    void WriteFont(const std::optional<TFontRecord>& Font);
    const std::string& Bytes() const { return Bytes_; }

private:
    std::string Bytes_;
};

// Reads records from the bytes of a settings file, which is outside data: every
// read is bounds-checked and a record cut short throws ESettingsReadError.
class TOrvReadStream {
public:
    explicit TOrvReadStream(std::string Bytes) : Bytes_(std::move(Bytes)) {}
    std::string ReadString();
    // The font when the record's count is 60; empty for any other count, after
    // which nothing more of the record is read.
    std::optional<TFontRecord> ReadFont();
    bool AtEnd() const { return Position_ >= Bytes_.size(); }

private:
    const char* Take(std::size_t Count);

    std::string Bytes_;
    std::size_t Position_ = 0;
};

} // namespace vellora
