#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C or C++ file differs from what clang-format makes of it, and
# names the files; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if ! out=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "Not laid out by clang-format (run clang-format -i on them):" >&2
  grep -oE '^[^:]+\.(cpp|h|c):' <<<"$out" | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
