"""How ./test.sh counts: its stages' TAP and exit status (scripts/stages.sh), CTest's JUnit file and
node's TAP (scripts/results.py).

Run:  python3 tests/scripts/test_counting.py
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESULTS = os.path.join(ROOT, "scripts", "results.py")


def test_sh(stages):
    """The output of test.sh's counting over fake stages: bash lines using run_stage, leave_out and
    summary as test.sh does."""
    script = f'source "{ROOT}/scripts/stages.sh"\n{textwrap.dedent(stages)}\nsummary\necho "status $?"\n'
    r = subprocess.run(["bash", "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                       timeout=60)
    return r.stdout


def results(what, text, *args):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write(textwrap.dedent(text))
        f.flush()
        r = subprocess.run([sys.executable, RESULTS, what, f.name, *args], capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


class Stages(unittest.TestCase):
    def test_a_stage_that_reports_ok_and_exits_1_is_a_failure(self):
        out = test_sh("""
            run_stage fake bash -c 'echo "ok 1 - a"; echo "ok 2 - b"; echo 1..2; exit 1'
            """)
        self.assertIn("fake: exited with status 1 without reporting a failure", out)
        self.assertTrue(out.endswith("2 passed, 1 failed, 0 skipped\nstatus 1\n"), out)

    def test_counts_of_stages(self):
        # (stage's lines and exit status, the last line)
        cases = [
            ("echo 'ok 1 - a'; echo 'not ok 2 - b'; echo 1..2; exit 1", "1 passed, 1 failed, 0 skipped"),
            ("echo 'ok - a'; echo 'ok - b # SKIP no display'; echo 1..2", "1 passed, 0 failed, 1 skipped"),
            ("echo 'ok - a'; echo 'ok - b'", "2 passed, 1 failed, 0 skipped"),            # no plan: cut short
            ("echo 1..3; echo 'ok - a'; echo 'ok - b'", "2 passed, 1 failed, 0 skipped"),  # two of three
            ("echo building; exit 0", "0 passed, 1 failed, 0 skipped"),                   # nothing reported
            ("echo 'ok - a'; echo 'Bail out! no disk'; echo 1..1", "1 passed, 1 failed, 0 skipped"),
            ("echo '# ok - a comment'; echo 'lookout ok'; echo 'ok - a'; echo 1..1", "1 passed, 0 failed, 0 skipped"),
        ]
        for stage, last in cases:
            with self.subTest(stage):
                out = test_sh(f"run_stage fake bash -c \"{stage}\"")
                self.assertEqual(out.splitlines()[-2], last, out)
                self.assertEqual(out.splitlines()[-1], "status 0" if " 0 failed" in last else "status 1")

    def test_last_line_adds_stages_and_names_those_left_out_and_the_skipped_tests(self):
        out = test_sh("""
            run_stage one bash -c 'echo "ok - a"; echo "ok - b # SKIP needs a GPU"; echo 1..2'
            leave_out fuzz "ORBIVANE_SKIP_FUZZ=1"
            run_stage two bash -c 'echo "ok - c"; echo 1..1'
            leave_out web "not named"
            """)
        lines = out.splitlines()
        self.assertIn("skipped: b # SKIP needs a GPU", lines)
        self.assertEqual(lines[-2], "2 passed, 0 failed, 1 skipped; left out: fuzz, web")
        self.assertEqual(lines[-1], "status 0")


class Junit(unittest.TestCase):
    def test_ctest_verdicts(self):
        xml = """\
            <?xml version="1.0" encoding="UTF-8"?>
            <testsuite name="x" tests="6" failures="1" disabled="1" skipped="2">
              <testcase name="Runs" status="run"><system-out/></testcase>
              <testcase name="Fails" status="fail"><failure message=""/><system-out/></testcase>
              <testcase name="SkipsItself" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
                <system-out>[ RUN      ] SkipsItself
                test.cpp:183: Skipped
                needs dup2
                [  SKIPPED ] SkipsItself</system-out></testcase>
              <testcase name="Off" status="disabled"><system-out>Disabled</system-out></testcase>
              <testcase name="NoProgram" status="notrun"><skipped message="Unable to find executable"/>
                <system-out/></testcase>
              <testcase name="Timeout" status="fail"><failure message="Timeout"/><system-out/></testcase>
            </testsuite>
            """
        status, out, _ = results("junit", xml, "--prefix", "wasm ")
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            "ok - wasm Runs",
            "not ok - wasm Fails: failed",
            "ok - wasm SkipsItself # SKIP needs dup2",
            "ok - wasm Off # SKIP Disabled",
            "not ok - wasm NoProgram: Unable to find executable",
            "not ok - wasm Timeout: Timeout",
        ])

    def test_a_missing_or_empty_file_is_a_failure(self):
        status, out, _ = results("junit", "<testsuite/>\n")
        self.assertEqual((status, out), (1, "not ok - CTest's results: no test ran\n"))
        r = subprocess.run([sys.executable, RESULTS, "junit", "/nonexistent/results.xml"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.startswith("not ok - CTest's results: unreadable"), r.stdout)


class Tap(unittest.TestCase):
    NODE = """\
        TAP version 13
        # Subtest: first
        ok 1 - first
          ---
          duration_ms: 1.5
          ...
        # Subtest: skipped
        ok 2 - skipped # SKIP no chromium
          ---
          duration_ms: 0.2
          ...
        # Subtest: parent
            # Subtest: child
            not ok 1 - child
              ---
              error: |-
                ok 7 - not a result, inside the details
              ...
            1..1
        not ok 3 - parent
          ---
          failureType: 'subtestsFailed'
          ...
        """

    def test_nested_results_become_flat_with_their_parents_names(self):
        status, out, _ = results("tap", self.NODE + "1..3\n", "--prefix", "browser: ")
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [
            "ok - browser: first",
            "ok - browser: skipped # SKIP no chromium",
            "not ok - browser: parent > child",
        ])

    def test_faults_of_the_stream(self):
        # (what, TAP text, the fault reported)
        cases = [
            ("cut short before the plan", self.NODE, "no plan line: the output was cut short"),
            ("fewer results than planned", self.NODE + "1..4\n", "planned 4 tests, 3 reported"),
            ("cut short inside a subtest", "ok 1 - a\n    # Subtest: b\n    ok 1 - c\n",
             "the output ends inside a subtest"),
            ("a subtest without its plan", "    ok 1 - c\nok 1 - b\n1..1\n", "no plan line in b"),
            ("a parent that failed by itself", "    ok 1 - c\n    1..1\nnot ok 1 - b\n1..1\n", "not ok - b"),
            ("no result at all", "TAP version 13\n", "no test reported"),
        ]
        for what, text, fault in cases:
            with self.subTest(what):
                status, out, _ = results("tap", text)
                self.assertEqual(status, 1, out)
                self.assertIn(fault, out)

    def test_a_complete_stream_passes(self):
        status, out, _ = results("tap", "ok 1 - a\n    ok 1 - c\n    1..1\nok 2 - b\n1..2\n")
        self.assertEqual((status, out), (0, "ok - a\nok - b > c\n"))


if __name__ == "__main__":
    unittest.main()
