#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the searchable text layer costs: a ten-page Word document (both methods) and
# a twenty-slide presentation (1 and 4 slides to a page), each converted with the
# layer and with --no-text-layer, side by side in one hyperfine run; prints the
# median of each and the layer's share. Every run starts its own office, as a
# single conversion from the command line does.
# Then the decks: the real ones in ../shared/samples/real-documents/, the fixture decks
# and generated ones (one of shadowed, gradient-filled, transparent shapes, which the
# office's PDF export is slow over), each converted with its words and links and with
# --no-text-layer --no-links; prints each deck's ratio and their median and worst.
# VELLORA_BEFORE=PROGRAM measures an older vellora-convert on the decks in the same run.
# VELLORA_TEXT_LAYER_PART=pages or decks runs one part only.
# Usage: bench/text-layer-bench.sh [BUILD_DIR] [RUNS] (default build-bench, 5 runs; 3 for decks)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
part=${VELLORA_TEXT_LAYER_PART:-all}
# A working folder of our own: conversions of other users of the machine sharing
# the default one would wait for each other.
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
cp "$root/tests/fixtures/office/word-ten-pages.doc" "$work/doc.doc"
cp "$root/tests/fixtures/office/slides20.ppt" "$work/deck.ppt"

if [ "$part" != decks ]; then
cases=(
  "word, 10 pages, clipboard|word --yes -o $work/w.pdf $work/doc.doc"
  "word, 10 pages, screen|word --method screen --yes -o $work/s.pdf $work/doc.doc"
  "ppt, 20 slides, 1 per page|ppt --slides-per-page 1 --yes -o $work/p1.pdf $work/deck.ppt"
  "ppt, 20 slides, 4 per page|ppt --slides-per-page 4 --yes -o $work/p4.pdf $work/deck.ppt"
)
args=()
for c in "${cases[@]}"; do
  name=${c%%|*} cmd=${c#*|}
  args+=(-n "$name, layer on" "$convert $cmd" -n "$name, layer off" "$convert $cmd --no-text-layer")
done
hyperfine --warmup 1 --runs "$runs" --export-json "$work/results.json" "${args[@]}" >/dev/null

# Medians, then on / off per case.
jq -r '.results | .[] | "\(.command)\t\(.median)"' "$work/results.json" |
  awk -F'\t' '{ printf "%-45s median %.3f s\n", $1, $2; m[NR] = $2; n[NR] = $1 }
    END { print ""; for (i = 1; i < NR; i += 2) {
      sub(/, layer on$/, "", n[i]); printf "%-32s layer costs %+.3f s (%+.1f%%)\n", n[i], m[i] - m[i+1], 100 * (m[i] - m[i+1]) / m[i+1] } }'
fi
[ "$part" = pages ] && exit 0

# The decks. Each is converted with the layer (and links, which come from the same
# export) and without both, by ours and, with VELLORA_BEFORE, by the older program.
deck_runs=${2:-3}
decks=()
real=$root/../shared/samples/real-documents
for f in "$real"/*.ppt "$real"/*.pptx; do [ -f "$f" ] && decks+=("$f"); done
for f in slides20.ppt slides7.pptx slides7.odp slides4.ppt slides-links.fodp slides-text-layer.ppt \
  slides-wide.ppt slides-classic.ppt; do decks+=("$root/tests/fixtures/office/$f"); done
"$root/bench/make-shadowed-deck.sh" "$work/shadowed.fodp" 5 10
"$root/bench/make-shadowed-deck.sh" "$work/shadowed-light.fodp" 20 2
decks+=("$work/shadowed.fodp" "$work/shadowed-light.fodp")
programs=("$convert")
[ -n "${VELLORA_BEFORE:-}" ] && programs+=("$VELLORA_BEFORE")

: >"$work/ratios.tsv"
for deck in "${decks[@]}"; do
  name=$(basename "$deck")
  [ "$deck" -ef "$work/$name" ] || cp "$deck" "$work/$name"
  args=()
  for p in "${programs[@]}"; do
    tag=after
    [ "$p" != "$convert" ] && tag=before
    args+=(-n "$tag on" "$p ppt --yes -o $work/on.pdf $work/$name"
      -n "$tag off" "$p ppt --yes --no-text-layer --no-links -o $work/off.pdf $work/$name")
  done
  hyperfine --style none --warmup 1 --runs "$deck_runs" --export-json "$work/deck.json" "${args[@]}" >/dev/null
  jq -r --arg deck "$name" '[.results[] | {(.command): .median}] | add |
    [$deck, .["after on"], .["after off"], (.["before on"] // 0), (.["before off"] // 0)] | @tsv' \
    "$work/deck.json" >>"$work/ratios.tsv"
done

awk -F'\t' '
  { on[NR] = $2 / $3; b[NR] = ($5 > 0) ? $4 / $5 : 0
    printf "%-28s layer on %.3f s, off %.3f s: %.2fx", $1, $2, $3, on[NR]
    if ($5 > 0) printf "   before: on %.3f s, off %.3f s: %.2fx", $4, $5, b[NR]
    print "" }
  function report(what, v, n,   i, j, t, worst) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    worst = v[n]
    printf "%s over %d decks: median %.2fx, worst %.2fx\n", what, n,
      (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, worst }
  END { print ""; report("layer cost", on, NR); if (b[1] > 0) report("layer cost before", b, NR) }' "$work/ratios.tsv"
