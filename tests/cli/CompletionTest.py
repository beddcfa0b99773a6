# SPDX-License-Identifier: GPL-3.0-or-later
"""Sources vellora-convert's bash completion in a real bash with bash-completion and
checks what it offers against the program's --help and the files each subcommand
converts.

    CompletionTest.py PROGRAM COMPLETION_FILE"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import HelpOptions as H  # noqa: E402

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# Simulates pressing Tab after the given words (the last one is the word being typed).
COMPLETE = r"""
source "$0"
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
_vellora_convert "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

# Files in the folder the completion runs in; each subcommand must offer exactly its
# own kinds (any case of letters the completion library folds) and folders.
FILES = ["a.doc", "B.DOCX", "c.rtf", "d.odt", "e.ppt", "F.PPSX", "g.odp", "h.jpg", "i.HEIC", "j.webp",
         "k.pdf", "l.txt", "m.wmf"]
FOLDER = "folder"
CASES = [
    # (words typed, what must be offered exactly)
    (["word", ""], {"a.doc", "B.DOCX", "c.rtf", "d.odt", FOLDER}),
    (["ppt", ""], {"e.ppt", "F.PPSX", "g.odp", FOLDER}),
    (["picture", ""], {"h.jpg", "i.HEIC", "j.webp", FOLDER}),
    (["word", "a.doc", "-o", ""], {"k.pdf", FOLDER}),
    (["ppt", "--output", ""], {"k.pdf", FOLDER}),
    (["picture", "--paper", ""], {"A4", "A3", "A2"}),
    (["ppt", "--slides-per-page", ""], {"1", "2", "3", "4", "6", "9"}),
    (["word", "--method", "s"], {"screen"}),
    (["word", "--watermark-position", ""], {"aboveleft", "centered", "rightupper"}),
    (["word", "--quality", ""], set()),
    (["ppt", "-j", ""], {str(n) for n in range(1, len(os.sched_getaffinity(0)) + 1)}),
    (["w"], {"word"}),
    ([""], {"picture", "ppt", "word"}),
]


def offered(folder, completion, words):
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", COMPLETE, BASH_COMPLETION, completion,
                             "vellora-convert", *words], cwd=folder, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise AssertionError(f"completing {words} failed: {result.stderr}")
    return {line for line in result.stdout.splitlines() if line}


def main():
    program, completion = sys.argv[1], os.path.abspath(sys.argv[2])
    if not os.path.exists(BASH_COMPLETION):
        print(f"{BASH_COMPLETION} is missing: install bash-completion (tools/install-deps.sh)")
        return 1
    failures, passes = [], 0

    def expect(words, wanted, got):
        nonlocal passes
        if got == wanted:
            passes += 1
        else:
            failures.append(f"vellora-convert {' '.join(words)}<Tab>: missing {sorted(wanted - got)}, "
                            f"unexpected {sorted(got - wanted)}")

    with tempfile.TemporaryDirectory() as folder:
        for name in FILES:
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, FOLDER))
        top = H.run_help(program)
        expect(["-"], H.help_options(top), offered(folder, completion, ["-"]))
        for sub in H.help_subcommands(top):
            expect([sub, "-"], H.help_options(H.run_help(program, sub)), offered(folder, completion, [sub, "-"]))
        for words, wanted in CASES:
            expect(words, wanted, offered(folder, completion, words))

    for failure in failures:
        print(failure)
    print(f"{passes} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
