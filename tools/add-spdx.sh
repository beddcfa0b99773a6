#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every source file of the tree its licence line, where it has none: "//" in C and
# C++ files, "#" in scripts and build files, after the shebang line if there is one.
# Running it again changes nothing.
#   tools/add-spdx.sh           adds the missing lines
#   tools/add-spdx.sh --check   changes nothing; fails and names the files without one
set -euo pipefail
cd "$(dirname "$0")/.."

readonly Licence="SPDX-License-Identifier: GPL-3.0-or-later"

# The comment that starts a licence line in FILE, or nothing for a file that is not
# source: C and C++ by extension, scripts and build files by name or by a shebang.
comment_of() {
  case $1 in
    *.cpp | *.h | *.c | *.h.in) echo "//" ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | src/cli/completion/*) echo "#" ;;
    *) if head -c 2 -- "$1" | grep -q '^#!'; then echo "#"; fi ;;
  esac
}

# A file has its line when one of its first three lines carries the identifier.
has_line() { head -n 3 -- "$1" | grep -qF "$Licence"; }

check=0
[ "${1:-}" = --check ] && check=1
missing=()
# Tracked files and new ones not yet added, never what .gitignore leaves out (builds).
while IFS= read -r -d '' file; do
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  comment=$(comment_of "$file")
  [ -n "$comment" ] || continue
  has_line "$file" && continue
  missing+=("$file")
  [ $check -eq 1 ] && continue
  if head -c 2 -- "$file" | grep -q '^#!'; then
    sed -i "1a $comment $Licence" -- "$file"
  elif [ -s "$file" ]; then
    sed -i "1i $comment $Licence" -- "$file"
  else
    echo "$comment $Licence" >"$file"
  fi
done < <(git ls-files -z --cached --others --exclude-standard)

if [ $check -eq 1 ] && [ ${#missing[@]} -gt 0 ]; then
  echo "Without the line \"$Licence\" (tools/add-spdx.sh adds it):" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
if [ $check -eq 0 ] && [ ${#missing[@]} -gt 0 ]; then
  echo "Added the licence line to ${#missing[@]} file(s)."
fi
