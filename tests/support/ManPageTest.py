# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a manual page and the program's --help disagree.

    ManPageTest.py PROGRAM PAGE.1

The page documents each option on a term line of its own. A program with
subcommands has its top-level options under GENERAL OPTIONS, one sub-heading per
subcommand under SUBCOMMANDS with that subcommand's own options, the options every
subcommand takes under OPTIONS, and further shared sets under headings ending in
OPTIONS that a subcommand's text names (WATERMARK OPTIONS). A program without
subcommands documents its options under OPTIONS. Every subcommand's --help must list
exactly the options the page gives it, and the page may name no option the program
lacks."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import HelpOptions as H  # noqa: E402


def check(program, page):
    with open(page, encoding="utf-8") as f:
        sections = H.man_sections(f.read())
    problems = []
    name = os.path.basename(program)

    def section(heading, sub=""):
        return sections.get((heading, sub), ([], []))

    def compare(what, listed, documented):
        for option in sorted(listed - documented):
            problems.append(f"{what} --help lists {option}, the page does not document it there")
        for option in sorted(documented - listed):
            problems.append(f"the page documents {option} for {what}, whose --help does not list it")

    top = H.run_help(program)
    subcommands = H.help_subcommands(top)
    every_option = set(H.help_options(top))
    if not subcommands:
        compare(name, H.help_options(top), H.documented_options(section("OPTIONS")[0]))
    else:
        compare(name, H.help_options(top), H.documented_options(section("GENERAL OPTIONS")[0]))
        paged = {sub for (heading, sub) in sections if heading == "SUBCOMMANDS" and sub}
        for missing in sorted(set(subcommands) - paged):
            problems.append(f"subcommand {missing} has no section under SUBCOMMANDS")
        for extra in sorted(paged - set(subcommands)):
            problems.append(f"the page has a section for {extra}, which is no subcommand")
        synopsis = " ".join(section("SYNOPSIS")[1]).split()
        for sub in subcommands:
            if sub not in synopsis:
                problems.append(f"SYNOPSIS does not show subcommand {sub}")
        shared_sets = [h for (h, s) in sections if not s and h.endswith("OPTIONS") and h not in ("OPTIONS", "GENERAL OPTIONS")]
        for sub in subcommands:
            terms, text = section("SUBCOMMANDS", sub)
            documented = H.documented_options(terms) | H.documented_options(section("OPTIONS")[0])
            for shared in shared_sets:
                if shared in " ".join(text):
                    documented |= H.documented_options(section(shared)[0])
            listed = H.help_options(H.run_help(program, sub))
            every_option |= listed
            compare(f"{name} {sub}", listed, documented)
    all_text = [line for (_, text) in sections.values() for line in text]
    for option in sorted(H.mentioned_options(all_text) - every_option):
        problems.append(f"the page names {option}, which the program does not have")
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(sys.argv[1], sys.argv[2])
    for problem in problems:
        print(f"{sys.argv[2]}: {problem}")
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
