#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Vector pages next to picture pages and to the office's own cold
# `soffice --headless --convert-to pdf`, in one hyperfine run: a Word document and a
# presentation (1 slide to a page), every run starting its own office as a single
# conversion does. Prints each median, the ratios, and the output sizes.
# Usage: bench/vector-bench.sh [BUILD_DIR] [RUNS] [WORD_DOC] [DECK]
#   (default build-bench, 5 runs, tests/fixtures/office/word-ten-pages.doc and slides20.ppt)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
doc=${3:-$root/tests/fixtures/office/word-ten-pages.doc}
deck=${4:-$root/tests/fixtures/office/slides20.ppt}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }
command -v soffice >/dev/null || { echo "soffice is needed for the comparison" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$doc" "$work/doc.${doc##*.}"
cp "$deck" "$work/deck.${deck##*.}"
doc=$work/doc.${doc##*.}
deck=$work/deck.${deck##*.}
mkdir -p "$work/own"
# A fresh profile each run, as the converter's own office has one of its own.
own() { echo "rm -rf $work/profile && soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/own $1"; }

hyperfine --warmup 1 --runs "$runs" --export-json "$work/results.json" \
  -n "word, vector" "$convert word --pages vector --yes -o $work/wv.pdf $doc" \
  -n "word, picture" "$convert word --yes -o $work/wp.pdf $doc" \
  -n "word, office export" "$(own "$doc")" \
  -n "ppt, vector" "$convert ppt --pages vector --yes -o $work/pv.pdf $deck" \
  -n "ppt, picture" "$convert ppt --yes -o $work/pp.pdf $deck" \
  -n "ppt, office export" "$(own "$deck")" >/dev/null

jq -r '.results | .[] | "\(.command)\t\(.median)"' "$work/results.json" |
  awk -F'\t' '{ printf "%-22s median %.3f s\n", $1, $2; m[NR] = $2 }
    END { print "";
      printf "word: vector / office export %.2f, vector / picture %.2f\n", m[1] / m[3], m[1] / m[2];
      printf "ppt:  vector / office export %.2f, vector / picture %.2f\n", m[4] / m[6], m[4] / m[5] }'
echo
for f in wv wp pv pp; do printf '%s.pdf %d bytes\n' "$f" "$(stat -c %s "$work/$f.pdf")"; done
for f in "$work"/own/*.pdf; do printf 'office export %s %d bytes\n' "$(basename "$f")" "$(stat -c %s "$f")"; done
