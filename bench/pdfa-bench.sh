#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What an archive (PDF/A) file costs: a picture, a twenty-slide presentation (1 and 9
# slides to a page, with a standard-font watermark) and a ten-page Word document, each
# converted with --pdfa and without, side by side in one hyperfine run; prints the
# median of each, what --pdfa adds, and the sizes of both files.
# Usage: bench/pdfa-bench.sh [BUILD_DIR] [RUNS] (default build-bench, 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
cp "$root/tests/fixtures/office/word-ten-pages.doc" "$work/doc.doc"
cp "$root/tests/fixtures/office/slides20.ppt" "$work/deck.ppt"
convert -size 3000x2000 plasma:fractal -quality 90 "$work/photo.jpg"
stamp="--watermark DRAFT --watermark-font Helvetica --watermark-size 40"

cases=(
  "picture, 3000 x 2000|picture --yes -o $work/pic@.pdf $work/photo.jpg"
  "ppt, 20 slides, 1 per page|ppt --slides-per-page 1 $stamp --yes -o $work/p1@.pdf $work/deck.ppt"
  "ppt, 20 slides, 9 per page|ppt --slides-per-page 9 $stamp --yes -o $work/p9@.pdf $work/deck.ppt"
  "word, 10 pages|word $stamp --yes -o $work/w@.pdf $work/doc.doc"
)
args=()
for c in "${cases[@]}"; do
  name=${c%%|*} cmd=${c#*|}
  args+=(-n "$name, --pdfa" "$convert ${cmd//@/-a} --pdfa" -n "$name, plain" "$convert ${cmd//@/-p}")
done
hyperfine --warmup 1 --runs "$runs" --export-json "$work/results.json" "${args[@]}" >/dev/null

jq -r '.results | .[] | "\(.command)\t\(.median)"' "$work/results.json" |
  awk -F'\t' '{ printf "%-40s median %.3f s\n", $1, $2; m[NR] = $2; n[NR] = $1 }
    END { print ""; for (i = 1; i < NR; i += 2) {
      sub(/, --pdfa$/, "", n[i]); printf "%-30s --pdfa costs %+.3f s (%+.1f%%)\n", n[i], m[i] - m[i+1], 100 * (m[i] - m[i+1]) / m[i+1] } }'
echo
for f in pic p1 p9 w; do
  a=$(stat -c %s "$work/$f-a.pdf") p=$(stat -c %s "$work/$f-p.pdf")
  printf "%-4s plain %9d bytes, --pdfa %9d bytes (%+d, %+.1f%%)\n" "$f" "$p" "$a" $((a - p)) "$(echo "100 * ($a - $p) / $p" | bc -l)"
done
