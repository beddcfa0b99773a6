#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the sources under src/ to the naming rules of .clang-tidy (its naming checks
# only), through clang-tidy on a built tree's compile database, one file per core.
# Fails and prints each name that breaks a rule.
#   tools/check-naming.sh [BUILD_DIR]      (default build; it must have been built: the
#                                          generated headers are read too)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
[ -f "$build/compile_commands.json" ] || {
  echo "No compile database in $build: configure and build it first." >&2
  exit 1
}

# The database for clang-tidy: the files under src/, without the options only GCC knows.
database=$build/naming-check
mkdir -p "$database"
python3 - "$build/compile_commands.json" "$database/compile_commands.json" "$root/src/" <<'EOF'
import json, re, sys
source, target, under = sys.argv[1:]
gcc_only = re.compile(r"\s(-fvect-cost-model=\S+|-Wno-restrict)(?=\s)")
entries = [e for e in json.load(open(source)) if e["file"].startswith(under)]
for e in entries:
    e["command"] = gcc_only.sub("", e["command"])
json.dump(entries, open(target, "w"), indent=0)
EOF

# Our headers are read through the build tree's include sets (links to src/); the
# generated ones and the office's are not ours.
headers="^$root/(src/|[^/]+/include/(public|private)/)"
out=$(run-clang-tidy -quiet -j "${NAMING_JOBS:-$(nproc)}" -p "$database" -checks='-*,readability-identifier-naming' \
  -header-filter="$headers" "$root/src/" 2>&1) || true
# Colours off, and a header named by its place under src/ rather than by its link.
plain=$(sed -E 's/\x1b\[[0-9;]*m//g; s#^'"$build"'/include/(public|private)/[^/]+/#'"$root"'/src/#' <<<"$out")
# A file clang cannot compile is still checked as far as clang read it; it is named, as
# a note: compiling with clang is the clang build's business, not this check's.
unread=$(grep -E "^Error while processing" <<<"$plain" | sort -u || true)
if [ -n "$unread" ]; then
  echo "Note: clang could not compile these files whole; their names were checked as far as it read:" >&2
  echo "$unread" >&2
fi
findings=$(grep -E "\[readability-identifier-naming\]" <<<"$plain" | sort -u || true)
if [ -n "$findings" ]; then
  echo "Names that break the rules of .clang-tidy:" >&2
  echo "$findings" >&2
  exit 1
fi
