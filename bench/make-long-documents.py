#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a flat ODF text document of PAGES pages (a heading and six paragraphs of
# running text on each, every heading starting a new page) and a flat ODF
# presentation of SLIDES slides (a coloured background and one line of text each),
# for the benchmarks of long documents.
# Usage: bench/make-long-documents.py PAGES TEXT.fodt SLIDES DECK.fodp
import sys

TEXT_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
'''
DECK_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
'''
COLOURS = ["#ff0000", "#00c000", "#0000ff", "#ffff00", "#ff00ff", "#00ffff", "#ff8000", "#804000", "#808080", "#000080"]
SENTENCE = ("The quick brown fox jumps over the lazy dog while the report goes on about figures, "
            "margins and the weather of the quarter. ")


def text_document(pages, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write(TEXT_HEAD)
        for page in range(1, pages + 1):
            style = ' text:style-name="Break"' if page > 1 else ""
            out.write(f'<text:h text:outline-level="1"{style}>Chapter {page}</text:h>\n')
            for paragraph in range(1, 7):
                out.write(f"<text:p>{page}.{paragraph} {SENTENCE * 3}</text:p>\n")
        out.write(" </office:text></office:body>\n</office:document>\n")


def presentation(slides, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write(DECK_HEAD)
        for i, colour in enumerate(COLOURS):
            out.write(f'<style:style style:name="bg{i}" style:family="graphic"><style:graphic-properties '
                      f'draw:fill="solid" draw:fill-color="{colour}" draw:stroke="none"/></style:style>\n')
        out.write(" </office:automatic-styles>\n <office:master-styles><style:master-page style:name=\"Default\" "
                  "style:page-layout-name=\"PM1\"/></office:master-styles>\n <office:body><office:presentation>\n")
        for slide in range(1, slides + 1):
            out.write(f'<draw:page draw:name="Slide{slide}" draw:master-page-name="Default">\n'
                      f'<draw:rect draw:style-name="bg{slide % 10}" svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="21cm"/>\n'
                      f'<draw:frame svg:x="2cm" svg:y="8cm" svg:width="24cm" svg:height="4cm"><draw:text-box>'
                      f'<text:p>Slide {slide}</text:p></draw:text-box></draw:frame>\n</draw:page>\n')
        out.write(" </office:presentation></office:body>\n</office:document>\n")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: make-long-documents.py PAGES TEXT.fodt SLIDES DECK.fodp")
    text_document(int(sys.argv[1]), sys.argv[2])
    presentation(int(sys.argv[3]), sys.argv[4])
