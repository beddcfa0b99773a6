#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What recognising a picture's text costs: a 12 MP phone photo of a page and a 300-dpi
# A4 scan, each converted with --ocr and without, side by side in one hyperfine run;
# prints the medians, the peak memory of one --ocr run of each (GNU time's maximum
# resident size) and how many words came back.
# Usage: bench/ocr-bench.sh [BUILD_DIR] [RUNS] (default build, 3 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# A page of text: 40 lines of a letter.
lines=()
for i in $(seq 1 40); do
  lines+=(-annotate "+150+$((200 + i * 70))" "Line $i of the letter: the quarterly figures are attached as agreed.")
done
# The photo: 4000 x 3000, the page a little soft and noisy as a camera sees it.
convert -size 4000x3000 xc:'#f4f1ea' -font "$font" -pointsize 44 -fill '#202020' "${lines[@]}" \
  -blur 0x1 -attenuate 0.3 +noise Gaussian -quality 88 "$work/photo.jpg"
# The scan: A4 at 300 dpi, grey.
convert -size 2480x3508 xc:white -font "$font" -pointsize 40 -fill black "${lines[@]}" \
  -colorspace Gray -quality 90 "$work/scan.jpg"

args=()
for name in photo scan; do
  args+=(-n "$name" "$convert picture --yes -o $work/$name.pdf $work/$name.jpg")
  args+=(-n "$name --ocr" "$convert picture --ocr --yes -o $work/$name-ocr.pdf $work/$name.jpg")
done
hyperfine -N -w 1 -r "$runs" --export-json "$work/times.json" "${args[@]}" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for name in ("photo", "scan"):
    plain, ocr = results[name], results[name + " --ocr"]
    print(f"{name}: {plain:.2f} s plain, {ocr:.2f} s with --ocr ({ocr / plain:.1f} x)")
PY
for name in photo scan; do
  /usr/bin/time -f "$name --ocr: peak %M KiB" "$convert" picture --ocr --yes -o "$work/$name-ocr.pdf" "$work/$name.jpg" \
    2>&1 >/dev/null | grep peak
  echo "$name --ocr: $(pdftotext "$work/$name-ocr.pdf" - | wc -w) words found"
done
