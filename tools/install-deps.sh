#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs, by purpose, and only what is missing.
# Idempotent and quiet: when nothing is missing it prints nothing and touches nothing.
#   tools/install-deps.sh run build      convert with ./run.sh: the programs and their office
#   tools/install-deps.sh GROUP...       the groups named (run build test bench package fuzz
#                                        package-checks)
#   tools/install-deps.sh                every group
#   tools/install-deps.sh --package-checks  the same as package-checks: what
#                                        tools/check-installed-package.sh needs beside
#                                        the package itself
set -euo pipefail

declare -A GROUP

# What the programs start or read when they convert: the office that lays out pages and
# slides, the fonts the documents and the window ask for, xdg-open, the sRGB colour
# profile archive (PDF/A) files embed, the recogniser's English data (the default
# language for searchable pictures). The window's Chinese
# captions ("完成:", "预览") and full-width signs ("offset："), and the TrueType-outline
# face for Chinese, Japanese and Korean watermark text, come from fonts-wqy-microhei.
GROUP[run]="
  libreoffice-writer-nogui libreoffice-impress-nogui
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-crosextra-carlito
  fonts-crosextra-caladea fonts-wqy-microhei
  xdg-utils
  tesseract-ocr-eng
  icc-profiles-free"

# What builds the programs and their manual pages. The libraries' run-time packages come
# with their development packages; qpdf's reads the office's own PDF export as objects
# (vector pages, links, bookmarks), tesseract's recognises text in pictures, libxcb's
# lets the window see the window manager's close messages.
GROUP[build]="
  cmake g++ make pkg-config scdoc
  zlib1g-dev libjpeg-dev libfreetype-dev libfontconfig-dev libpng-dev libexif-dev libcli11-dev
  libtiff-dev libgif-dev libwebp-dev libheif-dev
  libharfbuzz-dev libfribidi-dev
  libtesseract-dev
  qt6-base-dev libxcb1-dev
  libreoffice-dev libpoppler-cpp-dev
  libqpdf-dev"

# Checks of an installed package: man, the desktop's validators, bash completion, real
# PDF readers, and cjpeg to make a picture to convert.
GROUP[package-checks]="
  man-db desktop-file-utils appstream bash-completion qpdf poppler-utils libjpeg-turbo-progs"

# The test command: GoogleTest, the layout and naming checks, the picture fixtures' stb,
# real PDF readers and a display for the window, the PDF/A-1b validator (PDFBox
# Preflight) and the Java it runs on, ImageMagick to draw text into the recogniser's
# pictures and its German data, the locale sources localedef builds a comma-decimal
# locale from, the tests of what is installed (manual pages against --help,
# the bash completion in a real bash, the desktop entry and AppStream file through their
# validators), xdotool for tools/screenshots.sh, a window manager (openbox) for the
# test that closes the window as a desktop does, the office over UNO for
# tools/make-protected-fixture.py, and GNU parallel for the test that shares a batch
# between workers.
GROUP[test]="
  googletest libgtest-dev libgmock-dev
  clang-format clang-tidy
  libstb-dev
  qpdf poppler-utils mupdf-tools xvfb xauth
  libpdfbox2-java default-jre-headless libactivation-java libjaxb-api-java
  imagemagick tesseract-ocr-deu
  locales
  python3 ${GROUP[package-checks]}
  xdotool openbox
  python3-uno
  parallel"

# Benchmarks and table generators: comparison tools and metric sources.
GROUP[bench]="
  libbenchmark-dev libhpdf-dev libharfbuzz-bin imagemagick img2pdf hyperfine fonts-urw-base35"

# The Debian package: cpack runs dpkg-shlibdeps; lintian holds it to Debian's policy.
GROUP[package]="
  dpkg-dev lintian ${GROUP[package-checks]}"

# Fuzz targets (built with -DVELLORA_FUZZ=ON).
GROUP[fuzz]="
  clang libclang-rt-14-dev"

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then groups=(run build test bench package fuzz); fi
packages=()
for g in "${groups[@]}"; do
  [ "$g" = --package-checks ] && g=package-checks
  if [ -z "${GROUP[$g]+set}" ]; then
    echo "Unknown group \"$g\": choose from run, build, test, bench, package, fuzz, package-checks." >&2
    exit 2
  fi
  read -r -a more <<<"$(echo ${GROUP[$g]})"
  packages+=("${more[@]}")
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or with sudo) to install them." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
