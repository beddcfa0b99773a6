#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# File sizes of vector pages next to the office's own `soffice --convert-to pdf` of
# the same documents: Word documents as they are, presentations at 1 slide a page.
# Prints one line per document (both sizes and their ratio), then the median ratio.
# Usage: bench/vector-sizes.sh BUILD_DIR DOCUMENT...
set -euo pipefail
build=${1:?build folder}
shift
convert=$build/src/cli/vellora-convert
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ratios=()
for source in "$@"; do
  name=$(basename -- "$source")
  case "${name,,}" in
    *.ppt | *.pps | *.pptx | *.odp | *.fodp) command=ppt ;;
    *) command=word ;;
  esac
  rm -rf "$work/own" "$work/profile"
  mkdir -p "$work/own"
  if ! "$convert" "$command" "$source" --pages vector --yes -o "$work/ours.pdf" >/dev/null 2>"$work/err"; then
    printf '%-28s not converted: %s\n' "$name" "$(head -1 "$work/err")"
    continue
  fi
  soffice -env:UserInstallation="file://$work/profile" --headless --norestore --convert-to pdf \
    --outdir "$work/own" "$source" >/dev/null 2>&1 || true
  own=$(find "$work/own" -name '*.pdf' | head -1)
  [ -n "$own" ] || { printf '%-28s the office made no PDF\n' "$name"; continue; }
  ours_size=$(stat -c %s "$work/ours.pdf") own_size=$(stat -c %s "$own")
  ratio=$(awk -v a="$ours_size" -v b="$own_size" 'BEGIN { printf "%.3f", a / b }')
  ratios+=("$ratio")
  printf '%-28s %-4s ours %9d  office %9d  ratio %s\n' "$name" "$command" "$ours_size" "$own_size" "$ratio"
done
[ ${#ratios[@]} -gt 0 ] && printf '%s\n' "${ratios[@]}" | sort -n |
  awk '{ r[NR] = $1 } END { printf "median ratio %.3f of %d documents, largest %.3f\n",
    NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2, NR, r[NR] }'
