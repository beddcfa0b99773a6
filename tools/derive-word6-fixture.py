#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Derives tests/fixtures/office/word6.doc, a Word 6 document, from a real one:
#   tools/derive-word6-fixture.py [SOURCE]   (default ../shared/samples/real-documents/Word6.doc)
# The office reads Word 6 and Word 95 files but cannot write them, so the fixture is
# the real file with every text in it (the body, title, subject and names) replaced
# by text of our own of the same length, in place: the file's structure, which
# records offsets and lengths, stays valid.
import os, sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "../shared/samples/real-documents/Word6.doc")
TARGET = os.path.join(ROOT, "tests/fixtures/office/word6.doc")

# (text in the source, its replacement, how often it occurs)
REPLACEMENTS = [
    (b"The quick brown fox jumps over the lazy dog", b"A Word 6 page made for the converter tests.", 2),
    (b"Gym class featuring a brown fox and lazy dog", b"Derived by hand from a real Word 6 document.", 1),
    (b"Nevin Nollop", b"Vellora Test", 1),
    (b"Derek Hulley", b"Vellora Test", 1),
]


def main():
    data = open(SOURCE, "rb").read()
    if not data.startswith(bytes.fromhex("D0CF11E0A1B11AE1")):
        sys.exit(SOURCE + " is not a compound document")
    for old, new, count in REPLACEMENTS:
        assert len(old) == len(new), new
        if data.count(old) != count:
            sys.exit("%s holds %r %d times, not %d" % (SOURCE, old, data.count(old), count))
        data = data.replace(old, new)
    with open(TARGET, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
