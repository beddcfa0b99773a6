#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each library sees only the headers of what it links (cmake/VelloraTargets.cmake);
# this catches what the compiler's system include path would still let through:
# office, poppler and Qt headers named from outside the layers allowed to use them.
set -euo pipefail
cd "$(dirname "$0")/.."
office='<(com/sun/star|cppu|cppuhelper|osl|rtl|sal|uno|salhelper)/|<poppler|poppler/cpp'
qt='<Q[A-Za-z]+(/|>)|<qt'
failed=0
check() { # folder pattern what
  local hits
  hits=$(git ls-files "$1" | grep -E '\.(cpp|h)$' | xargs -r grep -nE "^\s*#\s*include\s*($2)" || true)
  if [ -n "$hits" ]; then
    echo "$3 must not be included under $1:" >&2
    echo "$hits" | sed 's/^/  /' >&2
    failed=1
  fi
}
for layer in src/pdf src/convert src/cli src/app src/platform/system src/platform/image src/platform/fonts; do
  check "$layer" "$office" "Office and poppler headers (only src/platform/office/libreoffice uses them)"
done
for layer in src/pdf src/convert src/cli src/platform; do
  check "$layer" "$qt" "Qt headers (only src/app uses Qt)"
done
exit $failed
