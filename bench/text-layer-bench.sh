#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the searchable text layer costs: a ten-page Word document (both methods) and
# a twenty-slide presentation (1 and 4 slides to a page), each converted with the
# layer and with --no-text-layer, side by side in one hyperfine run; prints the
# median of each and the layer's share. Every run starts its own office, as a
# single conversion from the command line does.
# Usage: bench/text-layer-bench.sh [BUILD_DIR] [RUNS] (default build-bench, 5 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-5}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/tests/fixtures/office/word-ten-pages.doc" "$work/doc.doc"
cp "$root/tests/fixtures/office/slides20.ppt" "$work/deck.ppt"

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
