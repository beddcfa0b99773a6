#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Vector pages next to picture pages and to the office's own cold
# `soffice --headless --convert-to pdf`, in one hyperfine run: a Word document and a
# presentation (1 slide to a page), every run starting its own office as a single
# conversion does. Prints each median, the ratios, and the output sizes.
# Usage: bench/vector-bench.sh [BUILD_DIR] [RUNS] [WORD_DOC] [DECK]
#   (default build-bench, 5 runs, and a 200-page Word document and a 500-slide deck,
#   both flat ODF written here from the ten-page and twenty-slide fixtures' pattern;
#   `small` as WORD_DOC takes tests/fixtures/office/word-ten-pages.doc and slides20.ppt)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
fixtures=$root/tests/fixtures/office
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is needed for the comparison" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# PAGES portrait A4 pages of plain text, six paragraphs each, every page from a break.
word_document() {
  sed -n '1,/<office:text>/p' "$fixtures/word-ten-pages.fodt"
  local p i style
  for ((p = 1; p <= $1; ++p)); do
    style=Standard; ((p > 1)) && style=NewPage
    printf '   <text:p text:style-name="%s">Page %d. The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.</text:p>\n' "$style" "$p"
    for ((i = 1; i <= 6; ++i)); do
      printf '   <text:p text:style-name="Standard">Paragraph %d of page %d: sphinx of black quartz, judge my vow. How vexingly quick daft zebras jump, and the five boxing wizards jump quickly over the hills while the bright morning sun rises.</text:p>\n' "$i" "$p"
    done
  done
  printf '  </office:text>\n </office:body>\n</office:document>\n'
}

# SLIDES slides, each a coloured background and its number.
deck() {
  sed -n '1,/<office:presentation>/p' "$fixtures/slides20.fodp"
  local s
  for ((s = 1; s <= $1; ++s)); do
    printf '   <draw:page draw:name="Slide%d" draw:master-page-name="Default">\n' "$s"
    printf '    <draw:rect draw:style-name="bg%d" svg:x="0cm" svg:y="0cm" svg:width="28cm" svg:height="21cm"/>\n' $((s % 10))
    printf '    <draw:frame svg:x="2cm" svg:y="8cm" svg:width="24cm" svg:height="4cm"><draw:text-box><text:p>Slide %d</text:p></draw:text-box></draw:frame>\n   </draw:page>\n' "$s"
  done
  printf '  </office:presentation>\n </office:body>\n</office:document>\n'
}

if [ "${3:-}" = small ]; then
  cp "$fixtures/word-ten-pages.doc" "$work/doc.doc"
  cp "$fixtures/slides20.ppt" "$work/deck.ppt"
  doc=$work/doc.doc deck=$work/deck.ppt
elif [ -n "${3:-}" ]; then
  cp "$3" "$work/doc.${3##*.}"
  cp "${4:?a deck too}" "$work/deck.${4##*.}"
  doc=$work/doc.${3##*.} deck=$work/deck.${4##*.}
else
  word_document 200 >"$work/doc.fodt"
  deck 500 >"$work/deck.fodp"
  doc=$work/doc.fodt deck=$work/deck.fodp
fi
mkdir -p "$work/own" "$work/tmp"
# The converter's working folder is per user under the temporary folder, and waits
# for another conversion using it: a private one keeps other users' runs out.
export TMPDIR=$work/tmp
# The commands name the files through the environment, so no path is part of a
# command line; each office export starts from a fresh profile, as the converter's
# own office has one of its own.
export convert work doc deck
own() { echo "rm -rf \"\$work/profile\" && soffice -env:UserInstallation=\"file://\$work/profile\" --headless --norestore --convert-to pdf --outdir \"\$work/own\" \"\$$1\""; }

hyperfine --warmup 1 --runs "$runs" --export-json "$work/results.json" \
  -n "word, vector" '"$convert" word --pages vector --yes -o "$work/wv.pdf" "$doc"' \
  -n "word, picture" '"$convert" word --yes -o "$work/wp.pdf" "$doc"' \
  -n "word, office export" "$(own doc)" \
  -n "ppt, vector" '"$convert" ppt --pages vector --yes -o "$work/pv.pdf" "$deck"' \
  -n "ppt, picture" '"$convert" ppt --yes -o "$work/pp.pdf" "$deck"' \
  -n "ppt, office export" "$(own deck)" >/dev/null

jq -r '.results | .[] | "\(.command)\t\(.median)"' "$work/results.json" |
  awk -F'\t' '{ printf "%-22s median %.3f s\n", $1, $2; m[NR] = $2 }
    END { print "";
      printf "word: vector / office export %.2f, vector / picture %.2f\n", m[1] / m[3], m[1] / m[2];
      printf "ppt:  vector / office export %.2f, vector / picture %.2f\n", m[4] / m[6], m[4] / m[5] }'
echo
for f in wv wp pv pp; do printf '%s.pdf %d bytes\n' "$f" "$(stat -c %s "$work/$f.pdf")"; done
for f in "$work"/own/*.pdf; do printf 'office export %s %d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"; done
