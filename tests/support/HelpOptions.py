# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a program's --help (the command line's layout) and a roff manual page, for
the tests that hold the manual page and the bash completion to the real options."""

import re
import subprocess

# An option list entry: "  -o,--output TEXT   The PDF ..." (groups are indented deeper).
_OPTION_ENTRY = re.compile(r"^\s{2,}(-{1,2}[A-Za-z][\w-]*(?:,-{1,2}[A-Za-z][\w-]*)*)(?:\s|$)")
# Any option named in running text: not part of a longer word ("one-page", "x-y").
_OPTION_MENTION = re.compile(r"(?<![\w-])(-{1,2}[A-Za-z][\w-]*)")


def run_help(program, *words):
    """The text `program *words --help` prints; fails unless it exits 0."""
    result = subprocess.run([program, *words, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise AssertionError(f"{program} {' '.join(words)} --help exited {result.returncode}: {result.stderr}")
    return result.stdout


def help_options(text):
    """The option names --help lists, short and long forms alike."""
    options = set()
    for line in text.splitlines():
        match = _OPTION_ENTRY.match(line)
        if match:
            options.update(match.group(1).split(","))
    return options


def help_subcommands(text):
    """The subcommand names under --help's "Subcommands:" heading, in order."""
    names, inside = [], False
    for line in text.splitlines():
        if line.strip() == "Subcommands:":
            inside = True
        elif inside and not line.strip():
            break
        elif inside and re.match(r"^  \S", line):
            names.append(line.split()[0])
    return names


def _plain(roff_line):
    """A roff text line without font changes and escapes."""
    line = re.sub(r"\\f[BIRP]", "", roff_line)
    line = line.replace("\\&", "").replace("\\-", "-").replace("\\(aq", "'").replace("\\*(Aq", "'")
    return line


def man_sections(roff):
    """The page as (heading, sub-heading) -> (term lines, all text). A term line is a
    definition-list term that starts with an option, as "*-o*, *--output* _FILE_"."""
    sections, heading, sub = {}, "", ""
    for raw in roff.splitlines():
        if raw.startswith(".SH "):
            heading, sub = raw[4:].strip().strip('"'), ""
            continue
        if raw.startswith(".SS "):
            sub = raw[4:].strip().strip('"')
            continue
        if raw.startswith("."):
            continue
        terms, text = sections.setdefault((heading, sub), ([], []))
        line = _plain(raw)
        text.append(line)
        if raw.startswith("\\fB-"):
            terms.append(line)
    return sections


def documented_options(term_lines):
    """The options the term lines of a section document."""
    return {m for line in term_lines for m in _OPTION_MENTION.findall(line)}


def mentioned_options(lines):
    """Every option named anywhere in lines of text."""
    return {m for line in lines for m in _OPTION_MENTION.findall(line)}
