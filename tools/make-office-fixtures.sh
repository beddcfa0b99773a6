#!/usr/bin/env bash
# Regenerates the binary office fixtures from their hand-written flat ODF sources:
# tests/fixtures/office/*.fodt -> .doc, *.fodp -> .ppt. The results are committed,
# so tests never need this script; run it after editing a source.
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
convert 'doc:MS Word 97' ./*.fodt
convert 'ppt:MS PowerPoint 97' ./*.fodp
