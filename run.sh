#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what converting needs and what is missing, builds the programs (no tests, no
# benchmarks) and runs vellora-convert with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run build
# A folder of its own, so that the test build's configuration is never switched back
# and forth; what the compiler says is shown only when the build fails.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DVELLORA_TESTS=OFF -DVELLORA_BENCH=OFF >/dev/null
if ! cmake --build build-run -j"$(nproc)" --target vellora-convert >build-run/build.log 2>&1; then
  tail -n 40 build-run/build.log >&2
  echo "The build failed; build-run/build.log holds all of it." >&2
  exit 1
fi
if [ $# -eq 0 ]; then set -- --help; fi
exec build-run/src/cli/vellora-convert "$@"
