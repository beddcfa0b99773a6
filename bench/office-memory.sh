#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The office's memory over a long batch: converts COUNT presentations in one
# vellora-convert run (one office, recycled by the bridge between documents once it
# passes its memory limit or document count) and samples the office's resident
# memory twice a second. Prints the curve (memory after every tenth document, each
# office's peak) and leaves the raw samples in a CSV file.
# Usage: bench/office-memory.sh [BUILD_DIR [COUNT [DECK...]]]
#   (defaults build-bench, 200, and the 20-slide fixture plus the shared
#   PowerPoint 95 sample when it is there, alternating)
#   OPTIONS (default "--slides-per-page 4") are the conversion's options, split at spaces.
set -euo pipefail
read -ra options <<< "${OPTIONS:---slides-per-page 4}"
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
count=${2:-200}
shift $(( $# < 2 ? $# : 2 ))
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }
decks=("$@")
if [ ${#decks[@]} -eq 0 ]; then
  decks=("$root/tests/fixtures/office/slides20.ppt")
  sample=$root/../shared/samples/real-documents/PPT95.ppt
  [ -f "$sample" ] && decks+=("$sample")
fi

work=$(mktemp -d)
run=
trap '[ -n "$run" ] && kill "$run" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/in"
sources=()
for i in $(seq 1 "$count"); do
  deck=${decks[$(( (i - 1) % ${#decks[@]} ))]}
  ext=${deck##*.}
  cp "$deck" "$work/in/$(printf '%04d' "$i").$ext"
  sources+=("$work/in/$(printf '%04d' "$i").$ext")
done

csv=${CSV:-$root/office-memory.csv}
echo "seconds,documents_done,office_pid,rss_kb" > "$csv"
start=$EPOCHREALTIME
TMPDIR=$work/tmp "$convert" ppt "${options[@]}" --yes "${sources[@]}" > "$work/out.txt" 2> "$work/err.txt" &
run=$!
while kill -0 "$run" 2>/dev/null; do
  # The converter's own output reaches its file only at the end: count the PDFs made.
  done_now=$(find "$work/in" -name '*.pdf' | wc -l)
  # Our office notes its process id in its private folder under this run's TMPDIR.
  for file in "$work"/tmp/vellora-office-*/run-*/office.pid; do
    pid=$(cat "$file" 2>/dev/null || true)
    [ -n "$pid" ] || continue
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(awk -v a="$EPOCHREALTIME" -v b="$start" 'BEGIN { printf "%.1f", a - b }'),$done_now,$pid,$rss" >> "$csv"
  done
  sleep 0.5
done
if ! wait "$run"; then
  echo "vellora-convert failed; its last messages:"
  tail -3 "$work/err.txt"
fi
run=
elapsed=$(awk -v a="$EPOCHREALTIME" -v b="$start" 'BEGIN { printf "%.0f", a - b }')

echo "$count presentations in $elapsed s; samples in $csv"
echo "documents done -> office resident memory (MB), last sample at that count:"
awk -F, 'NR > 1 { last[$2] = $4; pid[$2] = $3; if ($2 > most) most = $2 }
         END { for (d = 0; d <= most; d++) if (d in last && (d % 10 == 0 || d == most))
                 printf "  %4d  %7.1f  (office %s)\n", d, last[d] / 1024, pid[d] }' "$csv"
echo "each office: documents it served (first..last seen), peak resident memory (MB):"
awk -F, 'NR > 1 { if (!($3 in first)) { first[$3] = $2; order[n++] = $3 } lastd[$3] = $2; if ($4 > peak[$3]) peak[$3] = $4 }
         END { for (i = 0; i < n; i++) printf "  office %s  documents %d..%d  peak %.1f\n", order[i], first[order[i]], lastd[order[i]], peak[order[i]] / 1024 }' "$csv"
