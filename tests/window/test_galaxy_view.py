"""The galaxy in the real window: worlds and owner rings at start, the wheel, the middle button and
a right-button drag.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_galaxy_view.py \
               GalaxyView.test_right_drag_moves_the_picture
"""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import WHITE, WORLD_COLOURS, GameCase, enter_game, settled  # noqa: E402

SEED = "orbivane"  # its view at start shows worlds of all three colours, the starting ones ringed


def rgb_pattern(colour):
    return re.escape(bytes(colour))


def disc_diameter(pic):
    """The longest horizontal run of one world colour: a disc's width where it is widest (the
    discs of a galaxy never touch; owned discs carry no price label across their middle)."""
    return max((n for c in WORLD_COLOURS for y in range(pic.height)
                for _, n in pic.runs(b"(?:" + rgb_pattern(c) + b")+", y)), default=0)


def ring_widths(pic, colour):
    """Widths of the white runs that touch a disc of this colour on its left or right, one for
    each row where they do."""
    white, c = rgb_pattern(WHITE), rgb_pattern(colour)
    widths = []
    for y in range(pic.height):
        for _, n in pic.runs(b"(?:" + white + b")+(?=" + c + b")", y):
            widths.append(n)
        for _, n in pic.runs(b"(?<=" + c + b")(?:" + white + b")+", y):
            widths.append(n)
    return widths


class GalaxyView(GameCase):
    def setUp(self):
        super().setUp()
        enter_game(self.x, self.win, SEED)
        self.centre = (self.win.x + self.win.width // 2, self.win.y + self.win.height // 2)

    def click(self, button):
        """A press and a release in the window's middle, each held for some frames."""
        self.x.move_mouse(*self.centre)
        self.x.run("xdotool", "mousedown", str(button))
        time.sleep(0.1)
        self.x.run("xdotool", "mouseup", str(button))

    def test_world_colours_and_owner_rings(self):
        pic = settled(self.x, self.win)
        for colour in WORLD_COLOURS:
            # The whole galaxy: at least a few discs' worth of each colour.
            self.assertGreater(pic.count(colour), 3000, colour)
            # One starting world of each colour, ringed in white 5 pixels wide: that is the width of
            # the ring across the disc's middle row, and more on the rows above and below.
            widths = ring_widths(pic, colour)
            self.assertGreater(len(widths), 60, f"rows of a white ring beside {colour}")
            self.assertIn(min(widths), (4, 5, 6), f"ring width beside {colour}")

    def test_wheel_zooms_in_steps_and_the_middle_button_resets(self):
        # The game opens on the whole galaxy; a step is 1.25 per frame in which the wheel moved (two
        # notches away first, so that no disc is at the 16-pixel floor), and the middle button goes
        # back to the opening view, picture for picture.
        start = settled(self.x, self.win)
        self.click(4)
        first = disc_diameter(settled(self.x, self.win, lambda p: None if p.differing(start) else "no zoom yet"))
        cases = [
            ("a notch away from the user", 4, first * 1.25),
            ("a notch towards the user", 5, first),
        ]
        for note, button, diameter in cases:
            self.click(button)

            def wrong_size(p):
                d = disc_diameter(p)
                return None if abs(d - diameter) <= 2 else f"{note}: disc {d} pixels wide, not {diameter:.1f}"
            settled(self.x, self.win, wrong_size)
        self.click(2)
        back = settled(self.x, self.win, lambda p: None if p.differing(start) == 0 else "not the opening view")
        self.assertEqual(back.differing(start), 0, "picture after the middle button")

    def test_right_drag_moves_the_picture(self):
        before = settled(self.x, self.win)
        for dx, dy in [(-130, 70), (95, -160)]:
            x0, y0 = self.centre
            self.x.move_mouse(x0, y0)
            time.sleep(0.1)
            self.x.run("xdotool", "mousedown", "3")
            time.sleep(0.1)
            self.x.move_mouse(x0 + dx // 2, y0 + dy // 2)
            time.sleep(0.1)
            self.x.move_mouse(x0 + dx, y0 + dy)
            time.sleep(0.1)
            self.x.run("xdotool", "mouseup", "3")
            after = settled(self.x, self.win, lambda p: None if p.differing(before) else "the picture unmoved")
            self.assertEqual(before.differing(after, dx, dy), 0, f"picture moved by ({dx}, {dy})")
            self.assertGreater(before.differing(after), 1000, f"picture unmoved by ({dx}, {dy})")
            before = after


if __name__ == "__main__":
    unittest.main()
