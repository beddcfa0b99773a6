#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real window (build/src/app/vellora) under Xvfb and takes screenshots of
# its three pages, at scale factor 1 and 2 (NAME-page.png, NAME-page@2x.png), and of
# the watermark dialog into docs/screenshots/. Each page is reached as a file
# manager's "Open with" reaches it: by naming a file of its kind.
# Usage: tools/screenshots.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$PWD/$build/src/app/vellora
out=$PWD/docs/screenshots
[ -x "$program" ] || { echo "Build the window first: cmake --build $build --target vellora" >&2; exit 1; }

if [ -z "${VELLORA_SCREENSHOT_DISPLAY:-}" ]; then
  exec env VELLORA_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 2048x1536x24 -dpi 96" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A settings folder of this run only, and no viewer or browser opened by a click.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$work/bin" "$out"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH

mkdir -p "$work/documents"
cp tests/fixtures/office/word-ten-pages.doc "$work/documents/Annual report.doc"
cp tests/fixtures/office/slides20.ppt "$work/documents/Quarterly talk.ppt"
convert -size 640x480 plasma:fractal "$work/documents/Harbour photo.jpg"

pid=
stop() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=
}
# Starts the window at scale factor SCALE with the given arguments and sets id to its
# X window id (not in a subshell, so that stop knows the pid).
start() { # scale arguments...
  local scale=$1
  shift
  QT_SCALE_FACTOR=$scale "$program" "$@" >"$work/vellora.log" 2>&1 &
  pid=$!
  id=$(xdotool search --sync --onlyvisible --pid "$pid" --name '^Vellora Converter  V2\.0' | head -n1)
}
shot() { # window file
  sleep 1.5
  # Grabbed from the screen: without a window manager there is no frame to include.
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$2"
  echo "wrote docs/screenshots/$2"
}

for scale in 1 2; do
  suffix=
  [ "$scale" = 1 ] || suffix=@${scale}x
  for page in "word:Annual report.doc" "presentation:Quarterly talk.ppt" "picture:Harbour photo.jpg"; do
    name=${page%%:*}
    start "$scale" "$work/documents/${page#*:}"
    shot "$id" "$name-page$suffix.png"
    stop
  done
done

# The watermark dialog, opened by its tool-bar button (the fifth), with a text typed in.
start 1 "$work/documents/Quarterly talk.ppt"
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 229)) $((Y + 25)) click 1
dialog=$(xdotool search --sync --onlyvisible --name '^Set WaterMak' | head -n1)
xdotool windowraise "$dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 1
xdotool type --delay 20 "CONFIDENTIAL"
shot "$dialog" watermark-dialog.png
stop
