#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One-page A4 picture conversions side by side: vellora-convert, ImageMagick doing the
# same resize and quality-90 encode (plain, and told to decode at reduced size) with
# img2pdf wrapping its result, img2pdf alone on the source (no re-encoding: the floor
# a re-encoding converter cannot reach), and libjpeg-turbo alone (picture-floor).
#
#   bench/picture-bench.sh BUILD_DIR [RUNS]
#
# BUILD_DIR holds src/cli/vellora-convert and bench/picture-floor (an optimised build).
# Prints hyperfine's table per picture size, then the peak memory of one run of each.
set -euo pipefail

build=${1:?usage: picture-bench.sh BUILD_DIR [RUNS]}
runs=${2:-10}
ours=$(realpath "$build/src/cli/vellora-convert")
floor=$(realpath "$build/bench/picture-floor")
# The real ImageMagick, not a wrapper that may stand before it on PATH.
magick=$(command -v convert-im6.q16 || command -v convert)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

for size in 640x480 4000x3000 8000x6000; do
  src=$work/photo-$size.jpg
  "$floor" --make "${size%x*}" "${size#*x}" "$src"
  n=$runs
  [ "$size" = 8000x6000 ] && n=$(( runs < 5 ? runs : 5 ))
  echo "== $size ($(du -k "$src" | cut -f1) KB), $n runs"
  # A4 landscape is 842 x 595 points, one pixel per point.
  hyperfine --warmup 1 --runs "$n" --style basic \
    -n vellora "'$ours' picture '$src' -o '$work/ours.pdf' --yes" \
    -n imagemagick "'$magick' '$src' -resize 842x595 -quality 90 '$work/im.jpg' && img2pdf '$work/im.jpg' -o '$work/im.pdf'" \
    -n imagemagick-jpeg-size "'$magick' -define jpeg:size=1684x1190 '$src' -resize 842x595 -quality 90 '$work/ims.jpg' && img2pdf '$work/ims.jpg' -o '$work/ims.pdf'" \
    -n img2pdf-only "img2pdf '$src' -o '$work/i2p.pdf'" \
    -n libjpeg-floor "'$floor' '$src' '$work/floor.jpg' 842 595"
  echo "peak memory (KB):"
  for name in vellora imagemagick imagemagick-jpeg-size libjpeg-floor img2pdf-only; do
    case $name in
      vellora) cmd=("$ours" picture "$src" -o "$work/ours.pdf" --yes) ;;
      imagemagick) cmd=("$magick" "$src" -resize 842x595 -quality 90 "$work/im.jpg") ;;
      imagemagick-jpeg-size) cmd=("$magick" -define jpeg:size=1684x1190 "$src" -resize 842x595 -quality 90 "$work/ims.jpg") ;;
      libjpeg-floor) cmd=("$floor" "$src" "$work/floor.jpg" 842 595) ;;
      img2pdf-only) cmd=(img2pdf "$src" -o "$work/i2p.pdf") ;;
    esac
    printf '  %-22s %s\n' "$name" "$(/usr/bin/time -f %M "${cmd[@]}" 2>&1 >/dev/null | tail -1)"
  done
done
