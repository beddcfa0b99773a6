#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run, test and benchmark.
# Idempotent and quiet: when nothing is missing it prints nothing and touches nothing.
#   tools/install-deps.sh                   everything below
#   tools/install-deps.sh --package-checks  only what tools/check-installed-package.sh
#                                           needs beside the package itself
set -euo pipefail

# Checks of an installed package: `man`, the desktop's validators, bash completion,
# real PDF readers, and cjpeg to make a picture to convert.
PACKAGE_CHECKS=(
  man-db desktop-file-utils appstream bash-completion qpdf poppler-utils libjpeg-turbo-progs
)

PACKAGES=(
  # build
  cmake g++ make pkg-config clang-format
  zlib1g-dev libjpeg-dev libfreetype-dev libfontconfig-dev libpng-dev libexif-dev libstb-dev libcli11-dev
  # picture readers (libheif's HEVC encoder also writes the tests' HEIF pictures)
  libtiff-dev libgif-dev libwebp-dev libheif-dev
  # text in any language: shaping and the bidirectional algorithm
  libharfbuzz-dev libfribidi-dev
  # recognition of text in pictures
  libtesseract-dev
  qt6-base-dev
  libreoffice-dev libpoppler-cpp-dev
  # reading the office's own PDF export as objects (vector pages), and its links
  # and bookmarks
  libqpdf-dev
  # manual pages (scdoc source to roff) and the Debian package (cpack runs dpkg-shlibdeps)
  scdoc dpkg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # run
  libreoffice-writer-nogui libreoffice-impress-nogui
  fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  xdg-utils
  # the recogniser's English data (the default language), and German for the tests
  tesseract-ocr-eng tesseract-ocr-deu
  # archive (PDF/A) files embed its sRGB colour profile
  icc-profiles-free
  # the window's Chinese captions ("完成:", "预览") and full-width signs ("offset："), and
  # the TrueType-outline face for Chinese, Japanese and Korean watermark text
  fonts-wqy-microhei
  # tests: real PDF readers, a display for the window, and the DejaVu faces beyond the
  # core set (oblique, light, condensed) that the font catalogue tests enumerate
  qpdf poppler-utils mupdf-tools xvfb xauth
  # the PDF/A-1b validator (PDFBox Preflight) and the Java it runs on
  libpdfbox2-java default-jre-headless libactivation-java libjaxb-api-java
  fonts-dejavu-extra
  # screenshots of the real window under Xvfb (tools/window-screenshots.sh): its clicks
  xdotool
  # the locale sources localedef builds a comma-decimal locale from (number formatting tests)
  locales
  # benchmarks and table generators: comparison tools and metric sources
  libhpdf-dev libharfbuzz-bin imagemagick img2pdf hyperfine fonts-urw-base35
  # fuzz targets (built with -DVELLORA_FUZZ=ON)
  clang libclang-rt-14-dev
  # tests of what is installed (the manual pages against --help, the bash completion in
  # a real bash, the desktop entry and AppStream file through their validators), and
  # tools/check-package.sh: Debian's policy checks of the package
  python3 lintian "${PACKAGE_CHECKS[@]}"
  # fixture generators: tools/make-protected-fixture.py drives the office over UNO
  python3-uno
)

if [ "${1:-}" = --package-checks ]; then PACKAGES=("${PACKAGE_CHECKS[@]}"); fi

missing=()
for p in "${PACKAGES[@]}"; do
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
