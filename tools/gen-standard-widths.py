#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates src/pdf/StandardWidths.cpp: the advance widths of the 14 standard
PDF fonts, one row of 256 codes per font, from metric-compatible AFM files.

Usage: tools/gen-standard-widths.py [AFM_DIR] > src/pdf/StandardWidths.cpp
AFM_DIR defaults to Debian's fonts-urw-base35 folder.

Rows follow the standard-font index (0 Helvetica ... 13 ZapfDingbats). Text
fonts are laid out by WinAnsiEncoding; Symbol and ZapfDingbats by the codes of
their own built-in encodings. The fixed entries applied after the AFM lookup
are the values the writer has always measured with, kept so that text widths
and link rectangles stay the same.
"""
import os
import sys

AFM_DIR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/type1/urw-base35"

# (row name, AFM file, kind)
FONTS = [
    ("Helvetica", "NimbusSans-Regular", "helvetica"),
    ("Helvetica-Bold", "NimbusSans-Bold", "helvetica"),
    ("Helvetica-Oblique", "NimbusSans-Italic", "helvetica"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic", "helvetica"),
    ("Times-Roman", "NimbusRoman-Regular", "times"),
    ("Times-Bold", "NimbusRoman-Bold", "times"),
    ("Times-Italic", "NimbusRoman-Italic", "times"),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic", "times"),
    ("Courier", "NimbusMonoPS-Regular", "courier"),
    ("Courier-Bold", "NimbusMonoPS-Bold", "courier"),
    ("Courier-Oblique", "NimbusMonoPS-Italic", "courier"),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic", "courier"),
    ("Symbol", "StandardSymbolsPS", "builtin"),
    ("ZapfDingbats", "D050000L", "builtin"),
]

ASCII_NAMES = (
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash "
    "zero one two three four five six seven eight nine colon semicolon less "
    "equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W X "
    "Y Z bracketleft backslash bracketright asciicircum underscore grave "
    "a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar "
    "braceright asciitilde").split()
HIGH_NAMES = (
    "Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl "
    "circumflex perthousand Scaron guilsinglleft OE - Zcaron - - quoteleft "
    "quoteright quotedblleft quotedblright bullet endash emdash tilde trademark "
    "scaron guilsinglright oe - zcaron Ydieresis "
    "space exclamdown cent sterling currency yen brokenbar section dieresis "
    "copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
    "degree plusminus twosuperior threesuperior acute mu paragraph "
    "periodcentered cedilla onesuperior ordmasculine guillemotright onequarter "
    "onehalf threequarters questiondown Agrave Aacute Acircumflex Atilde "
    "Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave "
    "Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde "
    "Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute "
    "Thorn germandbls agrave aacute acircumflex atilde adieresis aring ae "
    "ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex "
    "idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide "
    "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis").split()
assert len(ASCII_NAMES) == 95 and len(HIGH_NAMES) == 128

WINANSI = {}
for i, n in enumerate(ASCII_NAMES):
    WINANSI[32 + i] = n
WINANSI[127] = "-"
for i, n in enumerate(HIGH_NAMES):
    WINANSI[128 + i] = n


def read_afm(name):
    by_name, by_code = {}, {}
    with open(os.path.join(AFM_DIR, name + ".afm"), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(
                part.strip().split(" ", 1) for part in line.split(";") if part.strip())
            code, width, glyph = int(fields["C"]), int(fields["WX"]), fields["N"]
            by_name[glyph] = width
            if code >= 0:
                by_code[code] = width
    return by_name, by_code


def row_for(afm, kind):
    by_name, by_code = read_afm(afm)
    row = [0] * 256
    if kind == "courier":
        return [600] * 256
    row[0] = {"helvetica": 278, "times": 250, "builtin": 250}[kind]
    for c in range(32, 256):
        if kind == "builtin":
            row[c] = by_code.get(c, 0)
            continue
        glyph = WINANSI[c]
        if glyph == "-":
            row[c] = 350  # unassigned codes measure as a bullet
        else:
            row[c] = by_name[glyph]
    if kind == "builtin":
        # The writer has always measured 127 to 160 as unassigned in these two
        # fonts, although later metrics place a few ornaments there.
        for c in range(127, 161):
            row[c] = 0
    if kind in ("helvetica", "times"):
        row[128] = 558 if kind == "helvetica" else 500
        row[176] = 333
    return row


def main():
    out = sys.stdout
    out.write("// SPDX-License-Identifier: GPL-3.0-or-later\n")
    out.write("// Generated by tools/gen-standard-widths.py; do not edit by hand.\n")
    out.write("#include \"pdf/StandardWidths.h\"\n\nnamespace vellora {\n\n")
    out.write("const std::uint16_t StandardWidths[14][256] = {\n")
    for name, afm, kind in FONTS:
        row = row_for(afm, kind)
        out.write("    // %s\n    {\n" % name)
        for i in range(0, 256, 16):
            out.write("        " + ", ".join("%d" % w for w in row[i:i + 16]) + ",\n")
        out.write("    },\n")
    out.write("};\n\n} // namespace vellora\n")


main()
