"""packaging/man-names-options.sh, the package check that a man page names every option of --help.

Run:  python3 tests/scripts/test_man_options.py
"""

import os
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "packaging", "man-names-options.sh")
PAGE = "OPTIONS\n  --seed TEXT  the first game's seed\n  --help  this text\n"


class ManNamesOptions(unittest.TestCase):
    def test_help_against_the_page(self):
        # (what, the program's shell body, passes, what the failure says)
        cases = [
            ("every option in the page", "echo 'usage: x [--seed TEXT] | --help'", True, ""),
            ("an option missing from the page", "echo 'x [--seed TEXT] [--no-records]'", False, "--no-records"),
            ("--help prints nothing", "true", False, "names no option"),
            ("--help prints no option", "echo 'usage: x'", False, "names no option"),
            ("--help fails", "echo '--seed'; exit 3", False, "--help failed"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page.txt")
            with open(page, "w") as f:
                f.write(PAGE)
            for i, (what, body, passes, says) in enumerate(cases):
                with self.subTest(what):
                    program = os.path.join(tmp, f"program{i}")
                    with open(program, "w") as f:
                        f.write(f"#!/bin/sh\n{body}\n")
                    os.chmod(program, 0o755)
                    r = subprocess.run(["bash", SCRIPT, program, page], capture_output=True, text=True)
                    self.assertEqual(r.returncode == 0, passes, r.stdout)
                    self.assertIn(says, r.stdout)


if __name__ == "__main__":
    unittest.main()
