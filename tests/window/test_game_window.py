"""The real orbivane window under Xvfb: what a player sees at start, Escape, closing, no display.

Run one case:  ORBIVANE=build/game/orbivane XCLOSE=build/tests/window/xclose \
               python3 tests/window/test_game_window.py GameWindow.test_close_request_exits_zero
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import BLACK, ORBIVANE, PANEL, WORLD_COLOURS, GameCase, enter_game, panels_drawn  # noqa: E402
from winharness import SCREEN_H, SCREEN_W, wait_for_pixels  # noqa: E402


def assert_redraws(x, win):
    """The program still presents frames: hide its window (the screen behind shows through), show
    it again and wait for the panels to be painted anew."""
    x.run("xdotool", "windowunmap", "--sync", win.id)
    wait_for_pixels(x, "the window to disappear", lambda shot: shot.pixel(win.x + 1, win.y + 1) != PANEL)
    x.run("xdotool", "windowmap", "--sync", win.id)
    wait_for_pixels(x, "the panels painted again", panels_drawn(win))


class GameWindow(GameCase):
    def galaxy_differs(self, a, b):
        """Pixels of the galaxy (the window less the panels) that differ between two screenshots."""
        w, h = self.win, self.win.height
        return a.differing(b, w.x, w.y, w.x + w.width, w.y + h,
                           lambda px, py: px - w.x < 180 and (py - w.y < 92 or py - w.y >= h - 20))

    def test_title_size_and_panels(self):
        win = self.win
        self.assertEqual(win.title, "Orbivane")
        # The screen's one display mode less 192 x 128.
        self.assertEqual((win.width, win.height), (SCREEN_W - 192, SCREEN_H - 128))
        shot = enter_game(self.x, win, "orbivane")
        h = win.height
        panels = [("top panel", 0, 0, 180, 92), ("bottom panel", 0, h - 20, 180, h)]
        for note, x0, y0, x1, y1 in panels:
            # Text stays off the border rows and columns, so these are the panel colour throughout;
            # the row and the column just outside are not.
            border = shot.colours(win.x + x0, win.y + y0, win.x + x1, win.y + y0 + 1)
            border |= shot.colours(win.x + x0, win.y + y1 - 1, win.x + x1, win.y + y1)
            border |= shot.colours(win.x + x0, win.y + y0, win.x + x0 + 1, win.y + y1)
            border |= shot.colours(win.x + x1 - 1, win.y + y0, win.x + x1, win.y + y1)
            self.assertEqual(border, {PANEL}, note)
            outside = shot.colours(win.x + x1, win.y + y0, win.x + x1 + 1, win.y + y1)
            if y0 > 0:
                outside |= shot.colours(win.x + x0, win.y + y0 - 1, win.x + x1, win.y + y0)
            if y1 < h:
                outside |= shot.colours(win.x + x0, win.y + y1, win.x + x1, win.y + y1 + 1)
            self.assertNotIn(PANEL, outside, note)
        # Elsewhere the background is black: no panel colour outside the panels, and black is most
        # of what is left (the galaxy covers only a part).
        inside = lambda px, py: px < 180 and (py < 92 or py >= h - 20)  # noqa: E731
        stray, black, total = 0, 0, 0
        for py in range(h):
            for px in range(win.width):
                if inside(px, py):
                    continue
                c = shot.pixel(win.x + px, win.y + py)
                total += 1
                black += c == BLACK
                stray += c == PANEL
        self.assertEqual(stray, 0, "panel-coloured pixels outside the panels")
        self.assertGreater(black, total // 2, "black background")

    def test_escape_held_replays_the_same_galaxy_in_the_same_window(self):
        win = self.win
        enter_game(self.x, win, "orbivane")
        time.sleep(1.5)  # let the first ticks settle the territory
        before = self.x.screenshot()
        self.x.hold_key("Escape")
        self.assertTrue(self.app.running(), "the program ended on Escape")
        self.assertEqual(self.app.window("Orbivane").id, win.id)
        enter_game(self.x, win)  # the prompt offers the previous seed again
        time.sleep(1.5)
        self.assertEqual(self.galaxy_differs(before, self.x.screenshot()), 0, "galaxy after Escape")
        assert_redraws(self.x, win)

    def test_window_carries_the_icon(self):
        # _NET_WM_ICON: width, height, then one ARGB value a pixel, row by row.
        out = self.x.run("xprop", "-id", self.win.id, "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON")
        self.assertIn("=", out, out)
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        w, h, argb = values[0], values[1], values[2:]
        self.assertEqual((w, h, len(argb)), (64, 64, 64 * 64))

        def rgba(x, y):
            v = argb[y * w + x]
            return (v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24
        self.assertEqual(rgba(0, 0)[3], 0, "transparent corner")
        # The worlds' centres at 64 pixels: red (18.6, 42.9), green (30.1, 18.6), blue (46.1, 39.7).
        for note, (x, y), colour in [("red", (18, 42), WORLD_COLOURS[0]), ("green", (30, 18), WORLD_COLOURS[1]),
                                     ("blue", (46, 39), WORLD_COLOURS[2])]:
            self.assertEqual(rgba(x, y), (*colour, 255), note)

    def test_close_request_exits_zero(self):
        enter_game(self.x, self.win)
        self.x.close_window(self.win)
        self.assertEqual(self.app.wait(10), 0)


class NoDisplay(unittest.TestCase):
    def test_one_line_error_and_failure_status(self):
        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        for note, extra in [("no DISPLAY", {}), ("DISPLAY of no server", {"DISPLAY": ":9999"})]:
            r = subprocess.run([ORBIVANE], env={**base, **extra}, capture_output=True, timeout=20)
            self.assertNotEqual(r.returncode, 0, note)
            lines = r.stderr.decode(errors="replace").splitlines()
            self.assertEqual(len(lines), 1, f"{note}: {lines}")
            self.assertTrue(lines[0].startswith("orbivane: "), f"{note}: {lines}")


if __name__ == "__main__":
    unittest.main()
