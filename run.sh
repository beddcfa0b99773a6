#!/usr/bin/env bash
# Installs what is missing, builds, and runs vellora-convert with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vellora-convert >/dev/null
if [ $# -eq 0 ]; then set -- --help; fi
exec build/src/cli/vellora-convert "$@"
