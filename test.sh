#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the layout of the sources and the layers' includes,
# builds, and runs every test twice: in a normal build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer; then runs every fuzz target for a few
# seconds on its seeds, so that an input that once crashed a reader fails here.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run build test bench fuzz
tools/check-format.sh
tools/add-spdx.sh --check
tools/check-layers.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

# Warnings are errors here, for whoever changes the code; a user's build only shows them.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_WERROR=ON
# The naming rules, on the sources as the build just compiled them.
tools/check-naming.sh build
# intercept_tls_get_addr=0: this compiler's leak checker mistakes some blocks of a loaded
# library's thread-local storage for an older C library's layout, scans a range that
# is not there and dies at exit ("Tracer caught signal 11"), now and then, after the
# office's libraries were loaded. Those blocks still come from malloc and stay reachable,
# so leaks are still found. print_suppressions=0: the list of suppressed leaks, printed at
# exit, varies with the office's timing and would break tests that compare what a
# program printed.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions="$PWD/tests/sanitizer/lsan.supp":print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLORA_SANITIZE=ON -DVELLORA_BENCH=OFF -DVELLORA_WERROR=ON
fuzz/run-fuzzers.sh build-fuzz 2
