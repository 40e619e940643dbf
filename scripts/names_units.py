#!/usr/bin/env python3
"""Prints the fewest translation units of a unity build that cover the C++ sources in git.

Usage: names_units.py BUILD_FOLDER SOURCE_ROOT [FOLDER...]: the sources in git
under the folders given, or all of them. Parsing the Qt and GoogleTest
headers is most of clang-tidy's time, so the naming check reads the unity
build's batches (each holding several sources of one target) and only the
sources that no batch holds one by one; each source of ours is read at least once.
"""
import json
import re
import subprocess
import sys
from pathlib import Path


def main():
    build, root, folders = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    patterns = [f"{folder}/*.cpp" for folder in folders] or ["*.cpp"]
    listed = subprocess.run(["git", "-C", str(root), "ls-files", *patterns], check=True,
                            capture_output=True, text=True).stdout.split()
    ours = {str(root / name) for name in listed}
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    batches = {}
    alone = set()
    for command in commands:
        unit = command["file"]
        if re.search(r"/Unity/unity_\d+_cxx\.cxx$", unit):
            held = set(re.findall(r'#include "([^"]+)"', Path(unit).read_text(encoding="utf-8")))
            batches[unit] = held & ours
        elif unit in ours:
            alone.add(unit)
    covered = set()
    chosen = []
    for unit, held in sorted(batches.items(), key=lambda item: (-len(item[1]), item[0])):
        if held - covered:
            chosen.append(unit)
            covered |= held
    chosen += sorted(alone - covered)
    missing = ours - covered - alone
    if missing:
        sys.exit("names: no compile command reads " + ", ".join(sorted(missing)))
    print("\n".join(chosen))


if __name__ == "__main__":
    main()
