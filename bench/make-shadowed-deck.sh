#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a flat ODF presentation whose slides the office's PDF export finds slow:
# every slide holds many overlapping shapes with gradient fills, gradient
# transparency and blurred shadows, each with a few words on it.
# Usage: bench/make-shadowed-deck.sh OUT.fodp [SLIDES] [SHAPES_PER_SLIDE] (default 10, 30)
set -euo pipefail
out=$1
slides=${2:-10}
shapes=${3:-30}
{
  cat <<'HEAD'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles>
  <draw:gradient draw:name="warm" draw:style="radial" draw:cx="50%" draw:cy="50%" draw:start-color="#ffcc00" draw:end-color="#cc2200" draw:start-intensity="100%" draw:end-intensity="100%" draw:angle="0deg" draw:border="0%"/>
  <draw:opacity draw:name="fade" draw:style="linear" draw:start="100%" draw:end="10%" draw:angle="30deg" draw:border="0%"/>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="heavy" style:family="graphic"><style:graphic-properties draw:fill="gradient" draw:fill-gradient-name="warm" draw:opacity-name="fade" draw:stroke="none" draw:shadow="visible" draw:shadow-offset-x="0.3cm" draw:shadow-offset-y="0.3cm" draw:shadow-color="#000000" draw:shadow-opacity="50%" loext:shadow-blur="0.4cm" loext:softedge-radius="0.2cm" draw:textarea-vertical-align="middle"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties style:font-name="Liberation Sans" fo:font-family="'Liberation Sans'" fo:font-size="14pt" fo:color="#000000"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
HEAD
  for ((s = 1; s <= slides; s++)); do
    printf '   <draw:page draw:name="Slide%d" draw:master-page-name="Default">\n' "$s"
    for ((i = 0; i < shapes; i++)); do
      x=$(((i * 37 + s * 11) % 22)) y=$(((i * 53 + s * 7) % 16))
      printf '    <draw:custom-shape draw:style-name="heavy" svg:x="%dcm" svg:y="%dcm" svg:width="6cm" svg:height="4cm"><text:p><text:span text:style-name="T1">Shape%d slide%d</text:span></text:p><draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="ellipse"/></draw:custom-shape>\n' "$x" "$y" "$i" "$s"
    done
    printf '   </draw:page>\n'
  done
  printf '  </office:presentation>\n </office:body>\n</office:document>\n'
} >"$out"
