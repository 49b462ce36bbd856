"""The window examples in a real window under a private Xvfb (the repository's tests/window harness).

Run one case:  ORBIVANE_WINHARNESS=tests/window HELLO_TEXT=... NOTEPAD=... XCLOSE=... \
               python3 examples/tests/test_window_examples.py HelloText
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.environ["ORBIVANE_WINHARNESS"])
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

WHITE = (255, 255, 255)
GLYPH_W, LINE_H = 9, 18  # the embedded font's cell


def white_rows(shot, win):
    """For each window row holding white pixels: (row, leftmost x, rightmost x), window-relative."""
    rows = []
    for y in range(win.height):
        xs = [x for x in range(win.width) if shot.pixel(win.x + x, win.y + y) == WHITE]
        if xs:
            rows.append((y, xs[0], xs[-1]))
    return rows


def bands(rows):
    """Runs of consecutive rows (the text's lines): [(top, bottom, left, right)]."""
    out = []
    for y, left, right in rows:
        if out and y == out[-1][1] + 1:
            top, _, l, r = out[-1]
            out[-1] = (top, y, min(l, left), max(r, right))
        else:
            out.append((y, y, left, right))
    return out


class HelloText(unittest.TestCase):
    def test_paragraph_wrapped_centred_and_closing_ends_it(self):
        with Xvfb() as x, App(x, [os.environ["HELLO_TEXT"]]) as app:
            win = app.window("hello-text")
            self.assertEqual((win.width, win.height), (640, 360))
            shot = wait_for_pixels(x, "the paragraph",
                                   lambda s: len(white_rows(s, win)) > 3 * LINE_H // 2)
            lines = bands(white_rows(shot, win))
            self.assertGreaterEqual(len(lines), 3, f"not wrapped into lines: {lines}")
            for top, bottom, left, right in lines:
                self.assertLessEqual(bottom - top, LINE_H)
                self.assertGreaterEqual(left, 32, "a line reaches into the margin")
                # Centred by advance widths: the ink may sit inside its first and last cells.
                self.assertLessEqual(abs(left - (win.width - 1 - right)), GLYPH_W, f"line at {top} not centred")
            above, below = lines[0][0], win.height - 1 - lines[-1][1]
            self.assertLessEqual(abs(above - below), LINE_H, "the paragraph is not centred vertically")
            x.close_window(win)
            self.assertEqual(app.wait(), 0)


class Notepad(unittest.TestCase):
    def test_typing_and_ctrl_s_in_the_window(self):
        with tempfile.TemporaryDirectory() as d, Xvfb() as x:
            path = os.path.join(d, "notes.txt")
            with open(path, "wb") as f:
                f.write("h\u00e9llo\n".encode())
            with App(x, [os.environ["NOTEPAD"], path]) as app:
                win = app.window("notes.txt - notepad")
                x.focus(win)
                x.type_text("abc ")
                x.key_down("Control_L")
                x.hold_key("s")
                x.key_up("Control_L")
                wait_until("the saved title", lambda: app.window("notes.txt - notepad - saved", timeout=5))
                with open(path, "rb") as f:
                    self.assertEqual(f.read().decode(), "abc h\u00e9llo\n")
                x.close_window(win)
                self.assertEqual(app.wait(), 0)

    def test_quick_keys_all_land(self):
        # xdotool's defaults: each key down for 12 ms, 12 ms apart; quicker than a frame.
        with tempfile.TemporaryDirectory() as d, Xvfb() as x:
            path = os.path.join(d, "quick.txt")
            with open(path, "wb") as f:
                f.write(b"z\n")
            with App(x, [os.environ["NOTEPAD"], path]) as app:
                win = app.window("quick.txt - notepad")
                x.focus(win)
                x.run("xdotool", "type", "ab")
                x.run("xdotool", "key", "--repeat", "20", "Return")
                x.run("xdotool", "key", "BackSpace", "c", "ctrl+s")
                wait_until("the saved title", lambda: app.window("quick.txt - notepad - saved", timeout=5))
                with open(path, "rb") as f:
                    self.assertEqual(f.read().decode(), "ab" + "\n" * 19 + "cz\n")
                x.close_window(win)
                self.assertEqual(app.wait(), 0)


if __name__ == "__main__":
    unittest.main()
