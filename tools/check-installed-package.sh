#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a built vellora .deb with apt-get, which must bring in everything the
# programs need, and uses it as a user would: the installed programs convert a
# picture, a presentation and a Word document, `man` shows both pages, bash completes
# vellora-convert, and the desktop's validators accept the installed desktop entry and
# AppStream file. Run as root, best on a machine that has none of the build's
# packages (a fresh Debian 12):
#   tools/check-installed-package.sh path/to/vellora_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 path/to/vellora_VERSION_ARCH.deb" >&2; exit 2; }
deb=$(readlink -f "$1")
project=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$project/tests/fixtures/office
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

step "apt-get install $deb"
apt-get update -qq
apt-get install -y -q --no-install-recommends "$deb"
"$project/tools/install-deps.sh" --package-checks
dpkg-query -W -f='${Package} ${Version}\nDepends: ${Depends}\n' vellora

step "the installed programs"
for program in vellora vellora-convert; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  "/usr/bin/$program" --version
done

# Everything below runs in an empty folder, away from the sources and any build.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

step "vellora-convert picture"
# A 96x64 colour ramp: a PPM written here, made a JPEG by cjpeg.
LC_ALL=C awk 'BEGIN { printf "P6\n96 64\n255\n"
  for (y = 0; y < 64; y++) for (x = 0; x < 96; x++) printf "%c%c%c", x + 16, y + 32, 64 }' >ramp.ppm
cjpeg -quality 90 ramp.ppm >photo.jpg
/usr/bin/vellora-convert picture photo.jpg --paper A3 -o photo.pdf
qpdf --check photo.pdf >/dev/null
pdfinfo photo.pdf | grep -E '^(Pages|Page size):'
[ "$(pdfimages -list photo.pdf | tail -n +3 | wc -l)" = 1 ] || fail "photo.pdf should hold one picture"

step "vellora-convert ppt"
cp "$fixtures/slides4.ppt" talk.ppt
/usr/bin/vellora-convert ppt talk.ppt --slides-per-page 2 --watermark DRAFT
qpdf --check talk.pdf >/dev/null
pdfinfo talk.pdf | grep -E '^(Pages|Page size):'
[ "$(pdfinfo talk.pdf | awk '/^Pages:/ {print $2}')" = 2 ] || fail "4 slides, 2 to a page, should make 2 pages"

step "vellora-convert word"
cp "$fixtures/word-sections.doc" report.doc
cp "$fixtures/word-sections.docx" report2.docx
/usr/bin/vellora-convert word report.doc report2.docx --quality 80
for pdf in report.pdf report2.pdf; do
  qpdf --check "$pdf" >/dev/null
  pdfinfo "$pdf" | grep -E '^(Pages|Producer):' | sed "s|^|$pdf: |"
done

step "man vellora-convert, man vellora"
MANWIDTH=80 man vellora-convert 2>&1 | sed -n 1,12p
for page in vellora-convert vellora; do
  MANWIDTH=80 man "$page" 2>/dev/null | grep -q -- '--version' || fail "man $page does not show the page"
done
MANWIDTH=80 man vellora-convert 2>/dev/null | grep -q -- '--slides-per-page' || fail "man vellora-convert lacks --slides-per-page"

step "bash completion"
completed=$(bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  _completion_loader vellora-convert
  COMP_WORDS=(vellora-convert ppt --slides-per-page ""); COMP_CWORD=3
  COMP_LINE="vellora-convert ppt --slides-per-page "; COMP_POINT=${#COMP_LINE}
  $(complete -p vellora-convert | sed "s/.*-F \([^ ]*\) .*/\1/") vellora-convert "" --slides-per-page
  echo "${COMPREPLY[*]}"')
echo "vellora-convert ppt --slides-per-page <Tab>: $completed"
[ "$completed" = "1 2 3 4 6 9" ] || fail "the installed completion did not offer the slide counts"

step "desktop entry and AppStream file"
desktop-file-validate /usr/share/applications/example.vellora.Converter.desktop
appstreamcli validate --no-net /usr/share/metainfo/example.vellora.Converter.metainfo.xml

step "installed files"
dpkg -L vellora | grep -v '/$' | sort | while read -r f; do [ -d "$f" ] || echo "$f"; done

echo
echo "check-installed-package: all checks passed"
