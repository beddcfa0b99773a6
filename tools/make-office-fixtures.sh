#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the binary office fixtures from their hand-written flat ODF sources:
# tests/fixtures/office/*.fodt -> .doc, *.fodp -> .ppt, and the twins in other
# formats that must convert like them: word-sections.fodt -> .docx, .rtf, .odt;
# slides7.fodp -> .pptx, .odp. The results are committed, so tests never need this
# script; run it after editing a source (or name sources to remake only those).
# word6.doc is derived from a real document instead: tools/derive-word6-fixture.py.
set -euo pipefail
cd "$(dirname "$0")/../tests/fixtures/office"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
convert() {  # $1 = target extension:filter, rest = sources
  local filter=$1; shift
  [ $# -gt 0 ] || return 0
  soffice -env:UserInstallation="file://$profile" --headless --norestore \
    --convert-to "$filter" --outdir . "$@" >/dev/null
}
shopt -s nullglob
if [ $# -gt 0 ]; then sources=("$@"); else sources=(./*.fodt ./*.fodp); fi
texts=() presentations=()
for s in "${sources[@]}"; do
  case $s in
    *.fodt) texts+=("$s") ;;
    *.fodp) presentations+=("$s") ;;
  esac
done
convert 'doc:MS Word 97' "${texts[@]}"
convert 'ppt:MS PowerPoint 97' "${presentations[@]}"
for s in "${texts[@]}"; do
  [ "$(basename "$s")" = word-sections.fodt ] || continue
  convert 'docx:MS Word 2007 XML' "$s"
  convert 'rtf:Rich Text Format' "$s"
  convert 'odt:writer8' "$s"
done
for s in "${presentations[@]}"; do
  [ "$(basename "$s")" = slides7.fodp ] || continue
  convert 'pptx:Impress MS PowerPoint 2007 XML' "$s"
  convert 'odp:impress8' "$s"
done
