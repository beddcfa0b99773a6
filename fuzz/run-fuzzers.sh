#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for SECONDS on its seeds.
#
#   fuzz/run-fuzzers.sh [BUILD_DIR [SECONDS [TARGET...]]]   (defaults: build-fuzz, 180, all)
#
# Each target starts from fuzz/seeds/<target>/ (read only: what the run finds goes to
# BUILD_DIR/corpus/<target>/) and stops at its first crash, leak or timeout, leaving
# the input in BUILD_DIR/findings/<target>/. Prints executions and findings per target
# and exits non-zero when any target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-180}
shift $(( $# > 2 ? 2 : $# ))
all=(fuzz_jpeg_info fuzz_exif_orientation fuzz_font_subset fuzz_picture_jpeg fuzz_picture_png fuzz_picture_bmp
     fuzz_picture_tiff fuzz_picture_gif fuzz_picture_webp fuzz_picture_heif fuzz_settings_file fuzz_pdf_objects)
targets=("${all[@]}")
[ $# -gt 0 ] && targets=("$@")

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_FUZZ=ON -DVELLORA_BENCH=OFF -DVELLORA_WERROR=ON \
  >/dev/null || exit 1
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null || {
  cmake --build "$build" -j1 --target "${targets[@]}" 2>&1 | tail -30; exit 1; }

# intercept_tls_get_addr=0 for the reason test.sh gives.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0
# Leaks of the libraries beside ours are not findings.
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t findings=$build/findings/$t
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds=("fuzz/seeds/$t")
  extra=()
  # The subsetters start from the installed fonts, the first byte choosing the subsetter
  # (high bit: the glyph-number one) and the characters or glyphs.
  if [ "$t" = fuzz_font_subset ]; then
    extra=(-max_len=800000)
    [ -f "$corpus/dejavu" ] || { printf '\003'; cat /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; } > "$corpus/dejavu"
    [ -f "$corpus/dejavu-glyphs" ] ||
      { printf '\277'; cat /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; } > "$corpus/dejavu-glyphs"
  fi
  log=$build/findings/$t.log
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${extra[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  found=$(find "$findings" -type f | wc -l)
  printf '%-24s %10s executions  %s finding(s)\n' "$t" "${runs:-?}" "$found"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    grep -m5 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/    /'
  fi
done
exit $failed
