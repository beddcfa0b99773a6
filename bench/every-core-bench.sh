#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long documents on two cores: a generated 200-page text document and a 500-slide
# deck, each converted by vellora-convert, by the office's own
# `soffice --headless --convert-to pdf` from a cold start (fresh profile) and by an
# office kept running (one soffice converting a copy first and then three copies
# of the document: the difference of that run and one converting the first copy
# alone, over three, is the document's cost in a warm office). Prints wall
# seconds, our CPU/wall and the ratios, for ROUNDS rounds (default 2).
# Usage: bench/every-core-bench.sh [BUILD_DIR] [ROUNDS] (default build-bench, 2)
# VELLORA_BENCH_CORES picks the two cores (default 2,3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-2}
cores=${VELLORA_BENCH_CORES:-2,3}
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$cores")

# The generated flat files, made into the packaged formats the converter takes.
python3 "$root/bench/make-long-documents.py" 200 "$work/long.fodt" 500 "$work/deck.fodp"
soffice -env:UserInstallation="file://$work/make-profile" --headless --norestore \
  --convert-to odt --outdir "$work" "$work/long.fodt" >/dev/null 2>&1
soffice -env:UserInstallation="file://$work/make-profile" --headless --norestore \
  --convert-to odp --outdir "$work" "$work/deck.fodp" >/dev/null 2>&1
cp "$work/long.odt" "$work/warm.odt"
cp "$work/deck.odp" "$work/warm.odp"

# Seconds of wall, user and system time of a command, as "wall user sys".
timed() {
  local out=$work/time.txt
  /usr/bin/time -f "%e %U %S" -o "$out" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  cat "$out"
}

# The office's own conversion with a profile of its own; the files follow.
cold_office=("${pin[@]}" soffice -env:UserInstallation="file://$work/cold" --headless --norestore
  --convert-to pdf --outdir "$work/lo")
warm_office=("${pin[@]}" soffice -env:UserInstallation="file://$work/warm" --headless --norestore
  --convert-to pdf --outdir "$work/lo")

measure() { # kind, file, pages of its PDF, vellora-convert arguments...
  local kind=$1 file=$2 unit=$3
  shift 3
  read -r ours user sys < <(timed "${pin[@]}" "$convert" "$@" --yes -o "$work/ours.pdf" "$file")
  local pages
  pages=$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ { print $2 }')
  rm -rf "$work/cold"
  read -r cold _ _ < <(timed "${cold_office[@]}" "$file")
  # A warmed profile, so the warm runs pay no first start of a profile.
  "${warm_office[@]}" "$work/warm.$kind" >/dev/null 2>&1
  read -r one _ _ < <(timed "${warm_office[@]}" "$work/warm.$kind")
  local copies=()
  for i in 1 2 3; do
    cp "$file" "$work/copy$i.$kind"
    copies+=("$work/copy$i.$kind")
  done
  read -r four _ _ < <(timed "${warm_office[@]}" "$work/warm.$kind" "${copies[@]}")
  local units
  units=$(pdfinfo "$work/lo/copy1.pdf" | awk '/^Pages:/ { print $2 }')
  awk -v name="$kind, $units $unit" -v ours="$ours" -v user="$user" -v sys="$sys" -v cold="$cold" \
    -v one="$one" -v four="$four" -v units="$units" -v pages="$pages" -v unit="$unit" 'BEGIN {
      kept = (four - one) / 3; if (kept <= 0) kept = 0.001
      printf "%-18s ours %6.2f s (%d PDF pages, CPU/wall %.2f)   office cold %6.2f s   kept running %6.2f s\n",
        name, ours, pages, (user + sys) / ours, cold, kept
      printf "%-18s ours / cold %.2f   ours / kept running %.2f   per %s: ours %.1f ms, kept running %.1f ms\n",
        "", ours / cold, ours / kept, substr(unit, 1, length(unit) - 1), 1000 * ours / units, 1000 * kept / units }'
}

echo "on cores $cores; $(nproc) cores online"
for round in $(seq 1 "$rounds"); do
  echo "round $round"
  measure odt "$work/long.odt" pages word
  measure odp "$work/deck.odp" slides ppt
done
