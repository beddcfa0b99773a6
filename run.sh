#!/usr/bin/env bash
# Installs what converting needs and what is missing, builds the programs (no tests, no
# benchmarks) and runs vellora-convert with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run build
# A folder of its own, so that the test build's configuration is never switched back
# and forth.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVELLORA_TESTS=OFF -DVELLORA_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target vellora-convert >/dev/null
if [ $# -eq 0 ]; then set -- --help; fi
exec build-run/src/cli/vellora-convert "$@"
