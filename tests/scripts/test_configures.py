"""What a configure of ./test.sh tests: every option named, no test folder dropped in silence.

Run:  python3 tests/scripts/test_configures.py
"""

import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(*path):
    with open(os.path.join(ROOT, *path), encoding="utf-8") as f:
        return f.read()


class Configures(unittest.TestCase):
    def test_test_sh_names_every_option_of_the_project(self):
        # An option left out would keep whatever an earlier configure of build/ cached.
        options = set(re.findall(r"^option\((ORBIVANE_\w+)", read("CMakeLists.txt"), re.M))
        options |= set(re.findall(r"set\((ORBIVANE_\w+) [^)]* CACHE STRING", read("tests", "CMakeLists.txt")))
        self.assertIn("ORBIVANE_TEST_DIRS", options)
        named = set(re.findall(r"-D(ORBIVANE_\w+)=", read("test.sh")))
        self.assertEqual(options - named, set())

    def test_an_unknown_test_folder_is_an_error(self):
        with tempfile.TemporaryDirectory() as build:
            r = subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DORBIVANE_WINDOW=OFF",
                                "-DORBIVANE_TEST_DIRS=font;fonts"], capture_output=True, text=True, timeout=120)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("ORBIVANE_TEST_DIRS names fonts, which is not a test folder", " ".join(r.stderr.split()))


if __name__ == "__main__":
    unittest.main()
