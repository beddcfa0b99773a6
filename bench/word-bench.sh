#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A ten-page Word document end to end: vellora-convert next to LibreOffice's own
# --convert-to pdf of the same file from a cold start (fresh profile every run),
# side by side in one hyperfine run, and a batch of ten such files in one
# vellora-convert run (its time less the single file's, over nine, is the cost of
# each further file). Usage: bench/word-bench.sh [BUILD_DIR] (default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
convert=$build/src/cli/vellora-convert
doc=$root/tests/fixtures/office/word-ten-pages.doc
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$doc" "$work/doc.doc"
batch=()
for i in $(seq 1 10); do cp "$doc" "$work/batch$i.doc"; batch+=("$work/batch$i.doc"); done

hyperfine --warmup 1 --runs 5 --export-markdown "$work/results.md" \
  -n "vellora-convert word, 10 pages, clipboard method" \
  "$convert word --yes -o $work/ours.pdf $work/doc.doc" \
  -n "vellora-convert word, 10 pages, screen method" \
  "$convert word --method screen --yes -o $work/screen.pdf $work/doc.doc" \
  -n "soffice --convert-to pdf, cold start" \
  --prepare "rm -rf $work/profile" \
  "soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/lo $work/doc.doc" \
  -n "vellora-convert word, batch of ten" \
  "$convert word --yes --jobs 1 ${batch[*]}"
cat "$work/results.md"
