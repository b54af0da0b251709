#!/usr/bin/env python3
"""Size of Pello-Installer.exe without what it embeds, and what the rest is made of.

usage: exe-size.py EXE MAP [EMBEDDED...]

EXE is the linked program, MAP the linker's map of it (-Wl,-Map), EMBEDDED the
files built into it byte for byte (the patch archive, the page and its fonts).
Their sizes are subtracted from the program's: what remains is the program
itself. The map then names the biggest contributors by library and by object
file (sections the linker kept, debug information left out).
"""

import collections
import os
import re
import sys

GOAL = int(2.5 * 1024 * 1024)
LINE = re.compile(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def contributors(map_path):
    by_lib = collections.Counter()
    by_object = collections.Counter()
    in_map = False
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            # A long section name sits on a line of its own; its numbers follow.
            if re.match(r"^ \.\S+$", line):
                pending = line.strip()
                continue
            m = LINE.match(line)
            if not m:
                pending = None
                continue
            section = m.group(1) or pending or ""
            pending = None
            if section.startswith((".debug", ".zdebug")):
                continue
            address, size, source = int(m.group(2), 16), int(m.group(3), 16), m.group(4).strip()
            if address == 0 or size == 0:
                continue
            lib_match = re.match(r"(.*?)\((.*)\)$", source)
            lib = os.path.basename(lib_match.group(1)) if lib_match else os.path.basename(source)
            obj = f"{lib}({lib_match.group(2)})" if lib_match else lib
            by_lib[lib] += size
            by_object[obj] += size
    return by_lib, by_object


def kib(n):
    return f"{n / 1024:9.1f} KiB"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[2])
    exe, map_path, embedded = sys.argv[1], sys.argv[2], sys.argv[3:]
    total = os.path.getsize(exe)
    embedded_size = sum(os.path.getsize(p) for p in embedded)
    program = total - embedded_size
    print(f"Pello-Installer.exe       {kib(total)}")
    print(f"  embedded files          {kib(embedded_size)}  ({len(embedded)} files)")
    print(f"  program without them    {kib(program)}  (goal at most {kib(GOAL).strip()}: "
          f"{'met' if program <= GOAL else 'NOT met'})")
    by_lib, by_object = contributors(map_path)
    print("\nbiggest contributors by library (kept sections):")
    for name, size in by_lib.most_common(12):
        print(f"  {kib(size)}  {name}")
    print("\nbiggest object files:")
    for name, size in by_object.most_common(20):
        print(f"  {kib(size)}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
