// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfValueSyntax.h"

#include <cstdlib>

#include "pdf/PdfSyntax.h"

namespace vellora {
namespace {

// An optional sign, digits, at most one point: what PDF calls a real.
bool IsPlainDecimal(const std::string& Text) {
    std::size_t I = (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) ? 1 : 0;
    bool Digits = false, Point = false;
    for (; I < Text.size(); ++I) {
        if (Text[I] >= '0' && Text[I] <= '9')
            Digits = true;
        else if (Text[I] == '.' && !Point)
            Point = true;
        else
            return false;
    }
    // At least one digit is required, so "", "-" and "." are refused, while "5." and ".5" pass and
    // are copied as they stand.
    return Digits;
}

// An empty string passes, so it is written as "()". The bytes are read unsigned so that 0x80 and
// above compare as large values, not negative ones.
bool IsPrintable(const std::string& Bytes) {
    for (unsigned char C : Bytes)
        if (C < 0x20 || C > 0x7E) return false;
    return true;
}

std::string HexString(const std::string& Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Text = "<";
    for (unsigned char C : Bytes) {
        Text += Digits[C >> 4];
        Text += Digits[C & 15];
    }
    return Text + ">";
}

// Writes into one shared buffer and calls itself for nested items, so the depth of recursion is
// the nesting of arrays and dictionaries. A reference is written as a number and not followed, so
// objects that refer to each other cannot make it loop.
void Append(std::string& Out, const PdfValue& Value, const TRenumber& Renumber) {
    switch (Value.Type) {
    case PdfValue::Kind::Null: Out += "null"; break;
    case PdfValue::Kind::Boolean: Out += Value.Boolean ? "true" : "false"; break;
    case PdfValue::Kind::Integer: Out += std::to_string(Value.Integer); break;
    case PdfValue::Kind::Real:
        // "1e3" fails the plain test on its "e", is parsed as 1000 and comes out as "1000".
        Out += IsPlainDecimal(Value.Text) ? Value.Text : FormatReal(std::strtold(Value.Text.c_str(), nullptr));
        break;
    case PdfValue::Kind::Name: Out += "/" + EscapeName(Value.Text); break;
    // Bytes outside printable ASCII (UTF-16 text, binary identifiers) go in hex, so
    // no line end of ours can ever change them.
    case PdfValue::Kind::String:
        // One byte outside the range puts the whole string in hex: "A" and a line feed become
        // <410A>.
        Out += IsPrintable(Value.Text) ? "(" + EscapeString(Value.Text) + ")" : HexString(Value.Text);
        break;
    case PdfValue::Kind::Array:
        Out += "[";
        for (std::size_t I = 0; I < Value.Items.size(); ++I) {
            if (I > 0) Out += " ";
            Append(Out, Value.Items[I], Renumber);
        }
        Out += "]";
        break;
    case PdfValue::Kind::Dictionary:
        Out += "<<";
        for (std::size_t I = 0; I < Value.Entries.size(); ++I) {
            if (I > 0) Out += " ";
            Out += "/" + EscapeName(Value.Entries[I].Key) + " ";
            Append(Out, Value.Entries[I].Value, Renumber);
        }
        Out += ">>";
        break;
    // The new number goes with generation 0, whatever generation the source object had.
    case PdfValue::Kind::Reference: Out += std::to_string(Renumber(Value.Target)) + " 0 R"; break;
    }
}

} // namespace

std::string PdfValueText(const PdfValue& Value, const TRenumber& Renumber) {
    std::string Out;
    Append(Out, Value, Renumber);
    return Out;
}

} // namespace vellora
