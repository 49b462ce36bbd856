"""tests/python_cases.py, which finds the Python tests CTest runs: nothing is listed by hand.

Run:  python3 tests/scripts/test_python_cases.py
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LISTER = os.path.join(ROOT, "tests", "python_cases.py")
MAIN = "\nif __name__ == '__main__':\n    unittest.main()\n"


def listing(files, *env):
    """(exit status, output) of the listing of a folder holding these test files."""
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files.items():
            with open(os.path.join(folder, name), "w") as f:
                f.write(textwrap.dedent(text))
        r = subprocess.run([sys.executable, LISTER, folder, *env], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


class PythonCases(unittest.TestCase):
    def test_every_method_of_every_file_is_found(self):
        status, out = listing({
            "test_a.py": "import unittest\nclass A(unittest.TestCase):\n"
                         "    def test_one(self): pass\n    def test_two(self): pass\n    def helper(self): pass\n" + MAIN,
            "test_b.py": "import os, unittest\nNAME = os.environ['WANTED']\n"
                         "class B(unittest.TestCase):\n    def test_three(self): pass\n" + MAIN,
            "helpers.py": "import unittest\nclass NotListed(unittest.TestCase):\n    def test_x(self): pass\n",
        }, "WANTED=yes")
        self.assertEqual((status, out), (0, "test_a.py\tA.test_one\ntest_a.py\tA.test_two\ntest_b.py\tB.test_three\n"))

    def test_faults_fail_the_listing(self):
        cases = [
            ("a file that cannot load", {"test_a.py": "import unittest\nraise RuntimeError('no display')\n" + MAIN},
             "test_a.py cannot be loaded: RuntimeError: no display"),
            ("a file without unittest.main()",
             {"test_a.py": "import unittest\nclass A(unittest.TestCase):\n    def test_one(self): pass\n"},
             "test_a.py runs no unittest.main()"),
            ("two cases of one name",
             {f"test_{n}.py": "import unittest\nclass A(unittest.TestCase):\n    def test_one(self): pass\n" + MAIN
              for n in "ab"}, "A.test_one is in both test_a.py and test_b.py"),
            ("no case at all", {"test_a.py": "import unittest\n" + MAIN}, "no test_*.py case"),
        ]
        for what, files, says in cases:
            with self.subTest(what):
                status, out = listing(files)
                self.assertEqual(status, 1, out)
                self.assertIn(says, out)


if __name__ == "__main__":
    unittest.main()
