#!/usr/bin/env python3
"""Filters clang-tidy's naming findings through scripts/names_ignored.txt.

Usage: names_filter.py IGNORE_LIST [--whole-tree]. Reads clang-tidy's output on
standard input, names each finding by its class (Class::method, or the bare name
for a function outside a class), prints those that the ignore list does not
name (Class::* there names every method of Class), and fails if any is left. After a run over the whole tree it also fails if
an entry of the list names nothing (a renamed or removed method must leave the
list too).
The class is found from the source: the innermost class, struct or union whose
braces hold the finding.
"""
import re
import sys
from pathlib import Path

FINDING = re.compile(
    r"^(?P<path>[^:\s]+):(?P<line>\d+):(?P<col>\d+): (?:warning|error): "
    r"invalid case style for (?:\w+ )*'(?P<name>[^']+)' \[readability-identifier-naming")
# A class head: the keyword, an optional alignas, the name, then no parenthesis
# up to the brace (so that a parameter such as `const struct stat& s` is not one).
CLASS_HEAD = re.compile(
    r"(?<!enum\s)(?<!\w)(?:class|struct|union)\s+(?:alignas\s*\([^)]*\)\s*)?"
    r"(?P<name>\w+)(?=[^();{}]*$)")
# Comments, string and character literals: blanked so that their braces do not count.
# Files are read as Latin-1 so that clang's byte columns are string offsets.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(?P<delim>[^(]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"'
                   r"|'(?:\\.|[^'\\\n])*'", re.S)


def blank(text):
    return NOISE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


class SourceClasses:
    """Answers which class holds a given line and column of a file."""

    def __init__(self):
        self.texts = {}

    def class_at(self, path, line, col):
        text = self.texts.get(path)
        if text is None:
            text = blank(Path(path).read_text(encoding="latin-1"))
            self.texts[path] = text
        lines = text.split("\n")
        offset = sum(len(l) + 1 for l in lines[: line - 1]) + col - 1
        stack = []
        chunk_start = 0
        for i, ch in enumerate(text[:offset]):
            if ch == "{":
                # The last head, so that `template <class T> class Name` gives Name.
                heads = list(CLASS_HEAD.finditer(text[chunk_start:i]))
                stack.append(heads[-1].group("name") if heads else None)
                chunk_start = i + 1
            elif ch == "}":
                if stack:
                    stack.pop()
                chunk_start = i + 1
            elif ch == ";":
                chunk_start = i + 1
        classes = [c for c in stack if c]
        return classes[-1] if classes else None


def read_ignored(path):
    ignored = {}
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        entry = raw.split("#", 1)[0].strip()
        if not entry:
            continue
        if "#" not in raw:
            sys.exit(f"{path}:{number}: '{entry}' needs a comment saying why it keeps its name")
        ignored[entry] = number
    return ignored


def main():
    ignored_path = sys.argv[1]
    whole_tree = sys.argv[2:] == ["--whole-tree"]
    ignored = read_ignored(ignored_path)
    classes = SourceClasses()
    used = set()
    left = set()
    for raw in sys.stdin:
        line = re.sub(r"\x1b\[[0-9;]*m", "", raw.rstrip("\n"))
        found = FINDING.match(line)
        if not found:
            continue
        owner = classes.class_at(found["path"], int(found["line"]), int(found["col"]))
        key = f"{owner}::{found['name']}" if owner else found["name"]
        wildcard = f"{owner}::*" if owner else None
        if key in ignored:
            used.add(key)
        elif wildcard in ignored:
            used.add(wildcard)
        else:
            left.add(f"{line}  ({key})")
    for finding in sorted(left):
        print(finding)
    stale = sorted(set(ignored) - used, key=ignored.get) if whole_tree else []
    for entry in stale:
        print(f"{ignored_path}:{ignored[entry]}: '{entry}' names no method that breaks the rule; "
              "remove it")
    return 1 if left or stale else 0


if __name__ == "__main__":
    sys.exit(main())
