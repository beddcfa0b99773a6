#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Batches of 20 presentations and 20 Word documents (the real documents of
# ../shared/samples/real-documents/, topped up with the tests' fixtures), each
# converted in one run: vellora-convert one file at a time (--jobs 1), vellora-convert
# with its default number of files at once, and LibreOffice's own batch
# --convert-to pdf from a cold start (fresh profile every run). Prints wall and CPU
# seconds, CPU/wall, and each time as a ratio to the office's own batch. Pin it to
# two cores to compare with the figures in the notes:
#   taskset -c 6,7 bench/batch-bench.sh [BUILD_DIR] [RUNS]   (default build-bench, 2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-2}
convert=$build/src/cli/vellora-convert
real=$root/../shared/samples/real-documents
fixtures=$root/tests/fixtures/office
[ -x "$convert" ] || { echo "build vellora-convert in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Working folders of our own: another user of the machine's working folder would make
# us wait for its lock.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"

# Copies the first 20 of the given files (round and round) into $work/$1/.
fill() {
    local kind=$1; shift
    local files=() f
    for f in "$@"; do [ -r "$f" ] && files+=("$f"); done
    mkdir -p "$work/$kind"
    local i
    for ((i = 0; i < 20; i++)); do
        f=${files[i % ${#files[@]}]}
        cp "$f" "$work/$kind/$i-$(basename "$f")"
    done
}
fill ppt "$real/PPT95.ppt" "$real/chart-picture-bg.pptx" "$fixtures"/slides20.ppt "$fixtures"/slides7.pptx \
    "$fixtures"/slides7.odp "$fixtures"/slides-classic.ppt "$fixtures"/slides-wide.ppt \
    "$fixtures"/slides-text-layer.ppt "$fixtures"/slides4.ppt
fill word "$real"/53379.doc "$real"/Word6.doc "$real"/Word95.doc "$real"/word2.doc "$real"/endnotes.docx \
    "$real"/footnote.doc "$real"/test-fields.doc "$real"/MarkAuthorsTable.doc "$fixtures"/word-ten-pages.doc \
    "$fixtures"/word-sections.docx "$fixtures"/word-picture.doc "$fixtures"/word-endnotes.doc

for kind in ppt word; do
    sources=$(printf '%s ' "$work/$kind"/*) # mktemp's folder and our own names hold no spaces
    # No shell between hyperfine and the programs (-N). A file the converter cannot
    # read fails its run's exit status, not the bench (-i).
    hyperfine -N -i --runs "$runs" --export-json "$work/$kind.json" \
        -n "office's own batch, cold" --prepare "rm -rf $work/profile $work/lo" \
        "soffice -env:UserInstallation=file://$work/profile --headless --norestore --convert-to pdf --outdir $work/lo $sources" \
        -n "vellora-convert --jobs 1" "$convert $kind --yes --jobs 1 $sources" \
        -n "vellora-convert, default jobs" "$convert $kind --yes $sources" >&2
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
for kind in ("ppt", "word"):
    results = json.load(open(f"{work}/{kind}.json"))["results"]
    base = results[0]["mean"]
    print(f"{kind}: 20 files")
    for r in results:
        cpu = r["user"] + r["system"]
        print(f"  {r['command']:<32} wall {r['mean']:7.2f} s  cpu {cpu:7.2f} s  cpu/wall {cpu / r['mean']:4.2f}"
              f"  x office {r['mean'] / base:4.2f}")
PY
