#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A presentation end to end: vellora-convert next to LibreOffice's own
# --convert-to pdf of the same file from a cold start (fresh profile every run),
# measured side by side in one hyperfine run, and a batch of ten such files in one
# vellora-convert run. Usage: bench/office-bench.sh [BUILD_DIR] (default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
convert=$build/src/cli/vellora-convert
deck=$root/tests/fixtures/office/slides20.ppt
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$deck" "$work/deck.ppt"
batch=()
for i in $(seq 1 10); do cp "$deck" "$work/batch$i.ppt"; batch+=("$work/batch$i.ppt"); done

hyperfine --warmup 1 --runs 5 --export-markdown "$work/results.md" \
  -n "vellora-convert ppt, 20 slides, 4 per page" \
  "$convert ppt --slides-per-page 4 --yes -o $work/ours.pdf $work/deck.ppt" \
  -n "soffice --convert-to pdf, cold start" \
  --prepare "rm -rf $work/profile" \
  "soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/lo $work/deck.ppt" \
  -n "vellora-convert ppt, batch of ten" \
  "$convert ppt --slides-per-page 4 --yes --jobs 1 ${batch[*]}"
cat "$work/results.md"
