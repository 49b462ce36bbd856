"""scripts/check-tools.py: a script may call only what the set-up installs.

Each case is a small repository: a scripts/packages.sh naming packages, and one script. The
packages used are installed wherever the tests run (./test.sh installs them first); ccache is not
named by the set-up, by design, and stands for any tool it does not install (on a machine where
ccache is installed by hand it is reported as coming from a package the set-up does not name).

Run:  python3 tests/scripts/test_check_tools.py
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-tools.py")


def check(files, packages="BUILD_PACKAGES=(cmake)\n"):
    """(exit status, output) of the check on a repository holding these files."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        with open(os.path.join(root, "scripts", "packages.sh"), "w") as f:
            f.write(packages)
        for name, text in files.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(textwrap.dedent(text))
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


class CheckTools(unittest.TestCase):
    def test_this_repository_calls_only_what_the_set_up_installs(self):
        r = subprocess.run([sys.executable, CHECK], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_calls_of_a_tool_the_set_up_does_not_install(self):
        # (what, script, the line the fault is reported at); one repository holds them all.
        cases = [
            ("a compiler launcher, as examples.sh once had it",
             "cmake -S . -B b -DCMAKE_BUILD_TYPE=Release \\\n"
             "  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache\n", 2),
            ("a plain call", "echo start\nccache -s\n", 2),
            ("after command -v with ||", "command -v ccache >/dev/null || ccache -s\n", 1),
            ("in the else of a guard", "if command -v ccache >/dev/null; then\n  :\nelse\n  ccache -z\nfi\n", 4),
            ("in a command substitution", 'n=$(ccache --version | head -1)\n', 1),
            ("as the path command -v gives", 'cmake -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache)"\n', 1),
            ("in a process substitution", "grep -q x <(ccache -s)\n", 1),
            ("behind wrappers", "env A=1 timeout 5 ccache -s\n", 1),
            ("in bash -c", "bash -c 'ccache -s'\n", 1),
            ("after an if's condition of two commands",
             "if command -v ccache >/dev/null && true; then ccache -s; fi\n", 1),
            ("through a function that runs its arguments",
             'check() {\n  local name=$1\n  shift\n  "$@" >/dev/null\n}\ncheck "stats" ccache -s\n', 6),
            ("as the compiler's default", "CC=${CC:-ccache} cmake -S . -B b\n", 1),
            ("in a guard of another tool", "if command -v cmake >/dev/null; then\n  ccache -s\nfi\n", 2),
            ("after a case", "case $1 in\n  a) echo a ;;\nesac\nccache -s\n", 4),
        ]
        status, out = check({f"case{i}.sh": script for i, (_, script, _) in enumerate(cases)})
        self.assertEqual(status, 1, out)
        for i, (what, _, line) in enumerate(cases):
            with self.subTest(what):
                # Either "not installed here" or "comes from ccache, which ... does not name".
                self.assertIn(f"case{i}.sh:{line}: ccache: ", out)
        self.assertEqual(out.count(": ccache: "), len(cases), out)

    def test_guarded_or_unexecuted_mentions_pass(self):
        cases = [
            ("if command -v", "if command -v ccache >/dev/null; then\n"
                              "  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)\nfi\ncmake \"${launcher[@]}\"\n"),
            ("command -v with &&", "command -v ccache >/dev/null && ccache -s\n"),
            ("text, comments and here-documents",
             "echo \"ccache -s\"  # ccache -s\ncat <<'EOF'\nccache -s\nEOF\nprintf '%s\\n' 'ccache'\n"),
            ("a function of the same name", "ccache() { echo none; }\nccache -s\n"),
            ("a script of the repository", "scripts/ccache.sh\n./ccache\n"),
            ("a case's patterns", "case $1 in\n  ccache) echo ccache ;;\nesac\n"),
        ]
        status, out = check({f"case{i}.sh": script for i, (_, script) in enumerate(cases)})
        self.assertEqual(status, 0, out)

    def test_installed_but_unnamed_packages_do_not_count(self):
        # xdotool is installed wherever the tests run, but only a packages.sh naming it allows it.
        script = {"t.sh": "xdotool getdisplaygeometry\n", "t.py": 'import subprocess\nsubprocess.run(["xdotool", "key", "a"])\n'}
        status, out = check(script)
        self.assertEqual(status, 1, out)
        self.assertIn("t.sh:1: xdotool: comes from xdotool, which scripts/packages.sh does not name", out)
        self.assertIn("t.py:2: xdotool: comes from xdotool", out)
        status, out = check(script, packages="BUILD_PACKAGES=(cmake)\nTEST_PACKAGES=(xdotool)\n")
        self.assertEqual(status, 0, out)

    def test_base_system_and_dependencies_of_named_packages_pass(self):
        # coreutils, sed and git are the base system; ctest comes with cmake, c++ with g++ through
        # an alternatives link.
        status, out = check({"b.sh": "mkdir -p x && sed -n 1p f | sort\ngit status\nctest\nc++ --version\n"},
                            packages="BUILD_PACKAGES=(cmake g++)\n")
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
