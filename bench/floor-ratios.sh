#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Our times next to the floors they are measured against, in one run, as ratios:
#   - start-up: `vellora-convert --version` next to a plain C program linked against
#     libjpeg (picture-floor writing a 1 x 1 JPEG);
#   - pictures: `vellora-convert picture` next to picture-floor (libjpeg-turbo alone:
#     DCT-scaled decode, resize, quality-90 encode) on a 640x480 colour JPEG, a 12 MP
#     grey one and 12 and 48 MP colour ones;
#   - a 20-slide presentation, one slide per page: `vellora-convert ppt` next to
#     LibreOffice's own --convert-to pdf from a cold start (fresh profile every run).
#
#   bench/floor-ratios.sh BUILD_DIR [RUNS]      (an optimised build; RUNS default 10)
#
# VELLORA_CONVERT=PROGRAM times another vellora-convert against the same floors, and
# VELLORA_BEFORE=PROGRAM adds an older one to every comparison of the same run, so
# before and after come from one run on one machine state.
set -euo pipefail
build=$(realpath "${1:?usage: floor-ratios.sh BUILD_DIR [RUNS]}")
runs=${2:-10}
ours=${VELLORA_CONVERT:-$build/src/cli/vellora-convert}
floor=$build/bench/picture-floor
deck=$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/office/slides20.ppt
[ -x "$ours" ] && [ -x "$floor" ] || { echo "build vellora-convert and picture-floor in $build first" >&2; exit 1; }
[ -z "${VELLORA_BEFORE:-}" ] || [ -x "$VELLORA_BEFORE" ] || { echo "VELLORA_BEFORE=$VELLORA_BEFORE is not a program" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# hyperfine's median of each command, and ours (and before's) as ratios to the floor,
# which is the last command; a third argument is run before each timed run (not timed).
#   compare LABEL RUNS PREPARE OURS FLOOR      (with VELLORA_BEFORE: BEFORE OURS FLOOR)
compare() {
  local label=$1 n=$2 prepare=$3
  shift 3
  # hyperfine's warnings (outliers on a busy machine) only when it fails.
  hyperfine -N --warmup 1 --runs "$n" --prepare "$prepare" --export-json "$work/r.json" "$@" \
    >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  python3 - "$label" "$work/r.json" <<'PY'
import json, sys
medians = [r["median"] for r in json.load(open(sys.argv[2]))["results"]]
floor = medians[-1]
names = ["before", "ours"] if len(medians) == 3 else ["ours"]
cells = [f"{n} {m*1000:8.1f} ms ({m/floor:5.2f})" for n, m in zip(names, medians)]
print(f"{sys.argv[1]:<34} " + "   ".join(cells) + f"   floor {floor*1000:8.1f} ms")
PY
}

# Our command line with the given arguments, preceded by the older one's when set.
both() {
  [ -n "${VELLORA_BEFORE:-}" ] && printf '%s\n' "$VELLORA_BEFORE $*"
  printf '%s\n' "$ours $*"
}

"$floor" --make 640 480 "$work/small.jpg"
"$floor" --make-gray 4000 3000 "$work/gray12.jpg"
"$floor" --make 4000 3000 "$work/colour12.jpg"
"$floor" --make 8000 6000 "$work/colour48.jpg"
cp "$deck" "$work/deck.ppt"

run() {
  local label=$1 n=$2 prepare=$3 args=$4 floor_command=$5
  local commands
  mapfile -t commands < <(both "$args")
  compare "$label" "$n" "$prepare" "${commands[@]}" "$floor_command"
}

run "start-up (--version)" "$((runs * 3))" true "--version" "$floor --make 1 1 $work/tiny.jpg"
for p in small gray12 colour12 colour48; do
  # A4 landscape is 842 x 595 points, one pixel per point.
  run "picture $p" "$runs" true "picture $work/$p.jpg -o $work/$p.pdf --yes" \
    "$floor $work/$p.jpg $work/$p-floor.jpg 842 595"
done
run "20 slides, 1 per page, cold office" "$(( runs < 5 ? runs : 5 ))" "rm -rf $work/profile" \
  "ppt $work/deck.ppt -o $work/deck.pdf --yes" \
  "soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/lo $work/deck.ppt"
