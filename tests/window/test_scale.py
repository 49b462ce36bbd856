"""The drawing scale in the real window: chosen from the desktop's Xft.dpi resource, else the
screen's density, overridden by --scale and ORBIVANE_SCALE; the window keeps its size rule in window
pixels and shows the game that many times larger, crisp, with the mouse mapped back.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_scale.py \
               Scale.test_xft_dpi_192_draws_at_twice_the_size
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import ORBIVANE, PANEL, PANEL_W, TOP_PANEL_H, WHITE, WORLD_COLOURS, Picture, panels_drawn  # noqa: E402
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

SEED = "orbivane"  # its view at start shows worlds of all three colours
# The window rule in window pixels: the screen (1280 x 1016) less 192 x 128; at scale 3 the logical
# screen is 362 x 296, so the window is 1086 x 888.
WINDOW = (1088, 888)


class Scale(unittest.TestCase):
    def play(self, dpi, resources="", args=(), env=None):
        """The game on a fresh Xvfb of this dpi with these X resources, arguments and environment
        additions, until its first settled picture: gives (window, Picture, x)."""
        x = Xvfb(dpi=dpi).__enter__()
        self.addCleanup(x.__exit__, None, None, None)
        if resources:
            x.merge_resources(resources)
        app_env = x.env()
        app_env.update(env or {})
        app = App(x, [ORBIVANE, "--seed", SEED, *args], app_env).__enter__()
        self.addCleanup(app.__exit__, None, None, None)
        win = app.window("Orbivane")
        x.move_mouse(0, 0)  # off the window: no world highlighted
        wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
        return win, Picture(x.screenshot(), win), x

    def assert_scale(self, win, pic, scale):
        """The window keeps its rule; the top panel is 180 x 92 logical pixels; every logical pixel of
        the display is a block of scale x scale window pixels of one colour; "Resources:" only in white
        on the panel colour (no smoothed edges)."""
        self.assertEqual((win.width, win.height), (WINDOW[0] // scale * scale, WINDOW[1] // scale * scale))
        width = next(x for x in range(win.width) if pic.pixel(x, 1) != PANEL)
        height = next(y for y in range(win.height) if pic.pixel(1, y) != PANEL)
        self.assertEqual((width, height), (PANEL_W * scale, TOP_PANEL_H * scale), "the top panel")
        blocks = [(x, y) for y in range(TOP_PANEL_H * scale) for x in range(PANEL_W * scale)
                  if pic.pixel(x, y) != pic.pixel(x - x % scale, y - y % scale)]
        self.assertEqual(blocks, [], "pixels unlike their block")
        colours = {pic.pixel(x, y) for y in range(4 * scale, 18 * scale) for x in range(8 * scale, 128 * scale)}
        self.assertEqual(colours, {PANEL, WHITE}, "colours of the Resources: line")

    def assert_mouse_finds_the_world_under_it(self, x, win, pic, scale):
        """The pointer in the middle of a disc highlights that disc: the pixel under it turns to a
        hovered world colour. (The game opens on the whole galaxy: its discs are at least 32 logical
        pixels wide.)"""
        spot = None
        for y in range(TOP_PANEL_H * scale, win.height - 40 * scale, 4):
            for index, colour in enumerate(WORLD_COLOURS):
                runs = pic.runs(b"(?:" + re.escape(bytes(colour)) + b"){%d,}" % (24 * scale), y)
                if runs:
                    spot = (runs[0][0] + runs[0][1] // 2, y, index)
                    break
            if spot:
                break
        self.assertIsNotNone(spot, "a disc wide enough to point into")
        px, py, index = spot
        x.move_mouse(win.x + px, win.y + py)
        hovered = tuple(min(255, c + 72) for c in WORLD_COLOURS[index])
        wait_until("the world under the pointer to light up",
                   lambda: Picture(x.screenshot(), win).pixel(px, py) == hovered, timeout=10)

    def test_dpi_96_draws_at_the_window_pixels(self):
        win, pic, x = self.play(96)
        self.assert_scale(win, pic, 1)
        self.assert_mouse_finds_the_world_under_it(x, win, pic, 1)

    def test_xft_dpi_192_draws_at_twice_the_size(self):
        win, pic, x = self.play(192, "Xft.dpi: 192\n")
        self.assert_scale(win, pic, 2)
        self.assert_mouse_finds_the_world_under_it(x, win, pic, 2)

    def test_scale_option_at_dpi_96(self):
        win, pic, x = self.play(96, args=("--scale", "2"))
        self.assert_scale(win, pic, 2)
        self.assert_mouse_finds_the_world_under_it(x, win, pic, 2)

    def test_what_decides_the_scale(self):
        """The resource wins over the screen's density, the environment over both, the option over
        everything."""
        cases = [
            ("the screen's density without the resource", 192, "", (), {}, 2),
            ("the resource over the density", 192, "Xft.dpi: 96\n", (), {}, 1),
            ("ORBIVANE_SCALE over the desktop", 96, "", (), {"ORBIVANE_SCALE": "3"}, 3),
            ("--scale over ORBIVANE_SCALE", 192, "Xft.dpi: 192\n", ("--scale", "1"), {"ORBIVANE_SCALE": "3"}, 1),
        ]
        for note, dpi, resources, args, env, scale in cases:
            with self.subTest(note):
                win, pic, _ = self.play(dpi, resources, args, env)
                self.assertEqual((win.width, win.height), (WINDOW[0] // scale * scale, WINDOW[1] // scale * scale))
                width = next(x for x in range(win.width) if pic.pixel(x, 1) != PANEL)
                self.assertEqual(width, PANEL_W * scale, note)
                self.doCleanups()


if __name__ == "__main__":
    unittest.main()
