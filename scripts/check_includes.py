#!/usr/bin/env python3
"""Checks that every source file includes only the folders its layer may use.

usage: check_includes.py [ROOT]   (default: the repository holding this script)

Each folder states its rules in a file named `include_rules`; the nearest such
file at or above a source file governs it (rules are not merged across files).
Lines of a rules file:

  +core/app        files here may include "core/app/..." (and below)
  -core/app/bench  ...but not this part of it
  [*_test.cpp]     the rules after this line add to the ones above for files
                   whose name matches the pattern (fnmatch; several may be given,
                   separated by spaces)
  # a comment

The longest matching path wins (a section's rule beats the folder's for the
same path). The folder holding the rules file and the source file's own folder
are always allowed; anything no rule allows is forbidden, so a new folder is
closed until some rules file opens it. Only quoted includes are checked: every
one names a file of this project from its root ("folder/file.h"); third-party
and system headers use angle brackets.

Prints one line per forbidden include (file:line, the include, the rule and
where it stands) and exits 1 if there was any; 0 when all files keep the rules.
"""

import fnmatch
import os
import re
import sys

RULES_FILE = "include_rules"
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
SKIPPED_DIRS = {"build", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class RuleError(Exception):
  pass


def parse_rules(path, rel_dir):
  """Returns (folder rules, [(patterns, rules)]); rules map a path to (allowed, text)."""
  base = {}
  sections = []
  current = base
  with open(path, encoding="utf-8") as f:
    for number, raw in enumerate(f, 1):
      line = raw.split("#", 1)[0].strip()
      if not line:
        continue
      if line.startswith("[") and line.endswith("]"):
        current = {}
        sections.append((line[1:-1].split(), current))
        continue
      if line[0] not in "+-" or len(line) < 2:
        raise RuleError(f"{path}:{number}: a rule is +path or -path, not {line!r}")
      current[line[1:].strip("/")] = (line[0] == "+", line)
  if rel_dir:
    base.setdefault(rel_dir, (True, f"+{rel_dir} (its own folder)"))
  return base, sections


def covers(prefix, include):
  return include == prefix or include.startswith(prefix + "/")


def verdict(include, rules):
  """The rule deciding `include`: (allowed, text) of the longest matching path, or None."""
  best = None
  for prefix, rule in rules.items():
    if covers(prefix, include) and (best is None or len(prefix) > len(best[0])):
      best = (prefix, rule)
  return best[1] if best else None


def source_files(root):
  for dirpath, dirnames, filenames in os.walk(root):
    rel = os.path.relpath(dirpath, root)
    rel = "" if rel == "." else rel.replace(os.sep, "/")
    dirnames[:] = sorted(d for d in dirnames
                         if not d.startswith(".") and d not in SKIPPED_DIRS and
                         not (rel == "" and d.startswith("build")))
    for name in sorted(filenames):
      if name.endswith(SOURCE_SUFFIXES):
        yield rel, name


def check(root):
  """Returns the list of problems found below `root`."""
  problems = []
  cache = {}

  def rules_for(rel_dir):
    if rel_dir in cache:
      return cache[rel_dir]
    candidate = os.path.join(root, rel_dir, RULES_FILE)
    if os.path.isfile(candidate):
      found = (os.path.join(rel_dir, RULES_FILE) if rel_dir else RULES_FILE,) + parse_rules(candidate, rel_dir)
    elif rel_dir:
      found = rules_for(os.path.dirname(rel_dir))
    else:
      found = None
    cache[rel_dir] = found
    return found

  for rel_dir, name in source_files(root):
    rel_file = f"{rel_dir}/{name}" if rel_dir else name
    governing = rules_for(rel_dir)
    if governing is None:
      problems.append(f"{rel_file}: no {RULES_FILE} file governs this folder")
      continue
    where, base, sections = governing
    rules = dict(base)
    if rel_dir:
      rules.setdefault(rel_dir, (True, f"+{rel_dir} (its own folder)"))
    for patterns, extra in sections:
      if any(fnmatch.fnmatch(name, p) for p in patterns):
        rules.update(extra)
    with open(os.path.join(root, rel_dir, name), encoding="utf-8", errors="replace") as f:
      for number, line in enumerate(f, 1):
        m = INCLUDE.match(line)
        if not m:
          continue
        include = m.group(1)
        rule = verdict(include, rules)
        if rule is None:
          problems.append(f'{rel_file}:{number}: includes "{include}": no rule in {where} allows it')
        elif not rule[0]:
          problems.append(f'{rel_file}:{number}: includes "{include}": forbidden by "{rule[1]}" in {where}')
  return problems


def main(argv):
  root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
  try:
    problems = check(root)
  except RuleError as e:
    print(e, file=sys.stderr)
    return 2
  for p in problems:
    print(p)
  if problems:
    print(f"{len(problems)} include(s) break the layer rules", file=sys.stderr)
    return 1
  return 0


if __name__ == "__main__":
  sys.exit(main(sys.argv))
