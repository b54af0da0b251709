#!/usr/bin/env python3
"""Runs check_includes.py on small trees written to a temporary folder."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

# A small layered tree: base at the bottom, core/app above it, a test beside it.
CLEAN = {
    "base/include_rules": "",
    "base/a.h": '#include <string>\n#include "base/b.h"\n',
    "base/b.h": "",
    "core/app/include_rules": "+base\n\n[*_test.cpp]\n+testing\n",
    "core/app/app.h": '#include "base/a.h"\n',
    "core/app/app_test.cpp": '#include "core/app/app.h"\n#include "testing/fake.h"\n',
    "core/app/bench/bench.cpp": '#include "core/app/app.h"\n',  # governed by core/app's rules
    "core/window/include_rules": "+base\n+core\n-core/window/internal\n",
    "core/window/window.h": '#include "core/app/app.h"\n',
    "testing/include_rules": "+base\n+core/app\n",
    "testing/fake.h": '#include "core/app/app.h"\n',
    "build/linux/generated.h": '#include "core/window/window.h"\n',  # build output is not checked
}


def run(files):
  with tempfile.TemporaryDirectory() as root:
    for path, text in files.items():
      full = os.path.join(root, path)
      os.makedirs(os.path.dirname(full), exist_ok=True)
      with open(full, "w", encoding="utf-8") as f:
        f.write(text)
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class CheckIncludesTest(unittest.TestCase):
  def test_clean_tree_passes(self):
    code, out = run(CLEAN)
    self.assertEqual((code, out), (0, ""))

  def test_each_broken_rule_is_named(self):
    cases = [
        # (file, its text, the expected line of the report)
        ("core/app/app.h", '#include "base/a.h"\n#include "core/window/window.h"\n',
         'core/app/app.h:2: includes "core/window/window.h": no rule in core/app/include_rules allows it'),
        ("core/window/page.cpp", '#include "core/window/internal/x.h"\n',
         'core/window/page.cpp:1: includes "core/window/internal/x.h": '
         'forbidden by "-core/window/internal" in core/window/include_rules'),
        ("core/app/app.cpp", '#include "testing/fake.h"\n',  # only tests may
         'core/app/app.cpp:1: includes "testing/fake.h": no rule in core/app/include_rules allows it'),
        ("core/app/bench/bench.cpp", '#include "core/window/window.h"\n',
         'core/app/bench/bench.cpp:1: includes "core/window/window.h": no rule in core/app/include_rules allows it'),
        ("gtk/backend.cpp", '#include "base/a.h"\n',
         "gtk/backend.cpp: no include_rules file governs this folder"),
    ]
    for path, text, expected in cases:
      with self.subTest(path=path):
        code, out = run({**CLEAN, path: text})
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [expected])


if __name__ == "__main__":
  unittest.main()
