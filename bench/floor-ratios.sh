#!/usr/bin/env bash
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
# VELLORA_CONVERT=PROGRAM times another vellora-convert (an older build, say) against
# the same floors.
set -euo pipefail
build=$(realpath "${1:?usage: floor-ratios.sh BUILD_DIR [RUNS]}")
runs=${2:-10}
ours=${VELLORA_CONVERT:-$build/src/cli/vellora-convert}
floor=$build/bench/picture-floor
deck=$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/office/slides20.ppt
[ -x "$ours" ] && [ -x "$floor" ] || { echo "build vellora-convert and picture-floor in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# hyperfine's median of each of two commands, and their ratio; a fifth argument is
# run before each timed run (not timed).
compare() {
  local label=$1 n=$2 mine=$3 theirs=$4 prepare=${5:-true}
  # hyperfine's warnings (outliers on a busy machine) only when it fails.
  hyperfine -N --warmup 1 --runs "$n" --prepare "$prepare" --export-json "$work/r.json" "$mine" "$theirs" \
    >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  python3 - "$label" "$work/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[2]))["results"]
a, b = r[0]["median"], r[1]["median"]
print(f"{sys.argv[1]:<36} ours {a*1000:9.1f} ms   floor {b*1000:9.1f} ms   ratio {a/b:5.2f}")
PY
}

"$floor" --make 640 480 "$work/small.jpg"
"$floor" --make-gray 4000 3000 "$work/gray12.jpg"
"$floor" --make 4000 3000 "$work/colour12.jpg"
"$floor" --make 8000 6000 "$work/colour48.jpg"
cp "$deck" "$work/deck.ppt"

compare "start-up (--version)" "$((runs * 3))" "$ours --version" "$floor --make 1 1 $work/tiny.jpg"
for p in small gray12 colour12 colour48; do
  # A4 landscape is 842 x 595 points, one pixel per point.
  compare "picture $p" "$runs" "$ours picture $work/$p.jpg -o $work/$p.pdf --yes" \
    "$floor $work/$p.jpg $work/$p-floor.jpg 842 595"
done
compare "20 slides, 1 per page, cold office" "$(( runs < 5 ? runs : 5 ))" \
  "$ours ppt $work/deck.ppt -o $work/deck.pdf --yes" \
  "soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/lo $work/deck.ppt" \
  "rm -rf $work/profile"
