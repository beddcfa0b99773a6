#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the sources, runs Debian's policy checks (lintian)
# on it, then installs it and uses it (tools/check-installed-package.sh). Run as root
# on a fresh Debian 12, e.g. through a throwaway root:
#   tools/check-package.sh
# The package lands in build-package/vellora_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
tools/install-deps.sh run build package

# Only what is installed is built: no tests, benchmarks or fuzz targets.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORA_TESTS=OFF -DVELLORA_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)
deb=$(ls build-package/vellora_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

printf '\n== lintian %s\n' "$deb"
# Fails on errors; warnings and notes are printed for the record.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb"
echo "lintian: no errors (packaging/lintian-overrides holds the intended findings and why)"

tools/check-installed-package.sh "$deb"
