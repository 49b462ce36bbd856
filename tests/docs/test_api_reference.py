"""The API reference: Doxygen builds it from the installed headers without a warning (a warning
fails it), the pages carry the headers' own comments, and the filter that reads those comments
keeps to the header's lines.

Run:  ORBIVANE_DOXYFILE=build/docs/api/Doxyfile python3 tests/docs/test_api_reference.py
"""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "docs", "api"))
import header_filter  # noqa: E402


def doxygen(tmp, extra=""):
    """Runs doxygen on the build's Doxyfile into tmp; (exit status, output, warnings logged)."""
    doxygen = shutil.which("doxygen")
    if not doxygen:
        raise AssertionError("doxygen is not installed (Debian's package doxygen)")
    with open(os.environ["ORBIVANE_DOXYFILE"], encoding="utf-8") as f:
        config = f.read()
    log = os.path.join(tmp, "warnings.log")
    config += f"\nOUTPUT_DIRECTORY = {tmp}\nWARN_LOGFILE = {log}\n{extra}\n"
    r = subprocess.run([doxygen, "-"], input=config, capture_output=True, text=True, cwd=tmp)
    warnings = open(log, encoding="utf-8").read() if os.path.exists(log) else ""
    return r.returncode, r.stdout + r.stderr, warnings


def page_text(tmp, name):
    with open(os.path.join(tmp, "html", name), encoding="utf-8") as f:
        return html.unescape(re.sub(r"<[^>]+>", "", f.read()))


class Reference(unittest.TestCase):
    def test_the_headers_build_without_a_warning(self):
        with tempfile.TemporaryDirectory() as tmp:
            status, output, warnings = doxygen(tmp)
            self.assertEqual(warnings, "")
            self.assertEqual(status, 0, output)
            # The pages carry the manuals: a header's opening block and its sketch, a declaration's
            # comment above it and a member's after it.
            font_h = page_text(tmp, "font_8h.html")
            self.assertIn("bitmap fonts in our own file format", font_h)
            self.assertIn('loadfont(u"incbin::vemofont.ift")', font_h)
            font = page_text(tmp, "classorbivane_1_1Font.html")
            self.assertIn("Lays out (wrapping with the word-wrap module)", font)
            self.assertIn("cell height = line height", font)
            self.assertIn("textfield", page_text(tmp, "annotated.html"))

    def test_a_warning_fails_the_reference(self):
        with tempfile.TemporaryDirectory() as tmp:
            bad = os.path.join(tmp, "bad.h")
            with open(bad, "w", encoding="utf-8") as f:
                f.write("/// @file\n\n/// Takes x.\n/// @param nosuch not a parameter\nvoid f(int x);\n")
            status, _, warnings = doxygen(tmp, f"INPUT += {bad}")
            self.assertNotEqual(status, 0)
            self.assertIn("nosuch", warnings)


class Filter(unittest.TestCase):
    def test_comments_become_the_documentation_line_for_line(self):
        # (what, the header's lines, the filtered lines)
        cases = [
            ("the opening block documents the file, its sketch as code",
             ["// thing: what it does.\n", "//\n", "//   Thing t = Make<int>();\n", "#pragma once\n"],
             ["/// thing: what it does.\n", "///\n", "///       Thing t = Make<int>();\n", "/// @file\n"]),
            ("a comment right above a declaration documents it; a banner does not",
             ["// ---- making ----\n", "// Makes a Ref<Thing>; a->b & c.\n", "int Make();\n"],
             ["// ---- making ----\n", "/// Makes a Ref\\<Thing\\>; a-\\>b \\& c.\n", "int Make();\n"]),
            ("a code span keeps its characters",
             ["// Reads `a<b>` as @c.\n", "int Read();\n"],
             ["/// Reads `a<b>` as \\@c.\n", "int Read();\n"]),
            ("a comment a blank line above code, or above an include, stays",
             ["// A note.\n", "\n", "int x;\n", "// Why.\n", '#include "a.h"\n'],
             ["// A note.\n", "\n", "int x;\n", "// Why.\n", '#include "a.h"\n']),
            ("a comment after a member documents it, and the lines lined up under it go on",
             ["struct S {\n", "  int a;  // the first\n", "          // and more\n", "  // Then b.\n", "  int b;\n", "};\n"],
             ["struct S {\n", "  int a;  ///< the first\n", "          ///< and more\n", "  /// Then b.\n", "  int b;\n", "};\n"]),
            ("comments in a function's body stay",
             ["inline int F() {\n", "  // inside\n", "  return 1;  // one\n", "}\n"],
             ["inline int F() {\n", "  // inside\n", "  return 1;  // one\n", "}\n"]),
            ("a // inside a string is no comment",
             ['const char* k = "a//b";\n'],
             ['const char* k = "a//b";\n']),
        ]
        for i, (what, lines, want) in enumerate(cases):
            with self.subTest(what):
                # Past the first case, after a line of code: a header's first comments are its
                # opening block.
                first = [] if i == 0 else ["#pragma once\n"]
                self.assertEqual(header_filter.filter_header(first + lines), first + want)


if __name__ == "__main__":
    unittest.main()
