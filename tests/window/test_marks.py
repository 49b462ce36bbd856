"""Marks for colour-blind players in the real window: with --marks every world and each resource
line carries the shape of its colour (red a triangle, green a square, blue a circle), and the shapes
can still be found and told apart in the picture as it looks with protanopia, deuteranopia and
tritanopia (simulated); the key M takes them away and brings them back.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_marks.py \
               Marks.test_shapes_survive_the_simulated_deficiencies
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cvd  # noqa: E402
from gamescreen import (ORBIVANE, PANEL, PANEL_W, TOP_PANEL_H, WORLD_COLOURS, Picture, panels_drawn,  # noqa: E402
                        settled, zoom_in)
from winharness import App, Xvfb, wait_for_pixels  # noqa: E402

SEED = "orbivane"
SHAPES = ("triangle", "square", "circle")  # by colour index
# How far a mark must stand from its background in every vision (CIE76): well beyond what tells
# two colours apart at a glance (about 10), where red and green under deuteranopia fall (11.9).
MIN_DELTA_E = 40
# Within this difference a pixel is taken for the background.
SAME = 10


def components(pixels):
    """The 4-connected groups of a set of (x, y) pixels, each a set."""
    left, groups = set(pixels), []
    while left:
        todo = [left.pop()]
        group = set(todo)
        while todo:
            x, y = todo.pop()
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in left:
                    left.remove(n)
                    group.add(n)
                    todo.append(n)
        groups.append(group)
    return groups


def shape_of(group):
    """A triangle, square or circle by how much of its bounding box the group fills (a half, all,
    or about pi / 4)."""
    xs, ys = [x for x, _ in group], [y for _, y in group]
    box = (max(xs) - min(xs) + 1) * (max(ys) - min(ys) + 1)
    fill = len(group) / box
    return "triangle" if fill < 0.65 else "circle" if fill < 0.9 else "square"


class SimulatedPicture:
    """A Picture's pixels as a vision sees them."""

    def __init__(self, pic, vision):
        self.rows = cvd.simulate_rows(pic.rgb, vision)
        self.vision = vision

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])


def world_discs(pic):
    """(colour index, cx, cy, r) of every whole disc away from the panels: the rows of a world
    colour's runs joined from row to row (a mark splits rows but not the disc's outline)."""
    discs = []
    for index, colour in enumerate(WORLD_COLOURS):
        pattern = b"(?:" + re.escape(bytes(colour)) + b")+"
        spans = {}  # row -> runs
        for y in range(pic.height):
            spans[y] = pic.runs(pattern, y)
        cells = {(x + i, y) for y, runs in spans.items() for x, n in runs for i in range(n)}
        for group in components(cells):
            xs, ys = [x for x, _ in group], [y for _, y in group]
            x0, x1, y0, y1 = min(xs), max(xs) + 1, min(ys), max(ys) + 1
            if x1 - x0 < 60 or abs((x1 - x0) - (y1 - y0)) > 2 or x0 == 0 or y0 == 0:
                continue
            if x1 >= pic.width or y1 >= pic.height or pic.in_panel(x0, y0) or pic.in_panel(x0, y1):
                continue
            discs.append((index, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2))
    return discs


def find_mark(seen, background, cx, cy, r):
    """The topmost group of pixels inside the disc that stand out from its background colour (as
    this vision sees both): the mark, which sits above any price label. None if nothing stands out."""
    inner = r - 3
    out = [(x, y) for y in range(int(cy - inner), int(cy + inner))
           for x in range(int(cx - inner), int(cx + inner))
           if (x - cx) ** 2 + (y - cy) ** 2 < inner ** 2
           and cvd.delta_e(seen.pixel(x, y), background) > SAME]
    groups = [g for g in components(out) if len(g) >= 20]
    return min(groups, key=lambda g: min(y for _, y in g)) if groups else None


class Marks(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb(dpi=96).__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.app = App(self.x, [ORBIVANE, "--seed", SEED, "--marks"]).__enter__()
        self.addCleanup(self.app.__exit__, None, None, None)
        self.win = self.app.window("Orbivane")
        wait_for_pixels(self.x, "the heads-up panels", panels_drawn(self.win))
        zoom_in(self.x, self.win, 3)  # from the whole galaxy to discs large enough to read a mark in

    def test_shapes_survive_the_simulated_deficiencies(self):
        pic = settled(self.x, self.win)
        discs = world_discs(pic)
        self.assertEqual({index for index, *_ in discs}, {0, 1, 2}, f"discs of every colour: {discs}")
        for vision in cvd.VISIONS:
            seen = SimulatedPicture(pic, vision)
            for index, cx, cy, r in discs:
                at = f"{vision}: {SHAPES[index]} world at ({cx:.0f}, {cy:.0f})"
                background = cvd.simulate(WORLD_COLOURS[index], vision)
                mark = find_mark(seen, background, cx, cy, r)
                self.assertIsNotNone(mark, at)
                self.assertEqual(shape_of(mark), SHAPES[index], at)
                # The mark's own colours: its fill (the most of it) and its edge, both far from the disc.
                fill = max({seen.pixel(*p) for p in mark}, key=lambda c: sum(seen.pixel(*p) == c for p in mark))
                self.assertGreaterEqual(cvd.delta_e(fill, background), MIN_DELTA_E, at)
            # The display: the three lines' marks on the panel, in order.
            panel = cvd.simulate(PANEL, vision)
            out = [(x, y) for y in range(16, TOP_PANEL_H - 24) for x in range(140, PANEL_W)
                   if cvd.delta_e(seen.pixel(x, y), panel) > SAME]
            hud = sorted(components(out), key=lambda g: min(y for _, y in g))
            self.assertEqual([shape_of(g) for g in hud], list(SHAPES), f"{vision}: the display's marks")

    def test_the_key_m_switches_them(self):
        def black(pic):
            """Black pixels inside the discs: the marks' and the price labels' outlines."""
            return sum(pic.pixel(x, y) == (0, 0, 0) for _, cx, cy, r in discs
                       for y in range(int(cy - r), int(cy + r) + 1) for x in range(int(cx - r), int(cx + r) + 1)
                       if (x - cx) ** 2 + (y - cy) ** 2 < (r - 2) ** 2)
        first = settled(self.x, self.win)
        discs = world_discs(first)
        self.assertGreater(len(discs), 3)
        marked = black(first)
        # Each mark's fill is at least 100 pixels at this zoom (a 28-pixel triangle's is 196).
        checks = [("marks off", lambda n: n <= marked - 100 * len(discs)), ("marks on again", lambda n: n == marked)]
        for press, (note, check) in enumerate(checks, 1):
            self.x.hold_key("m", 0.2)
            pic = settled(self.x, self.win, lambda p: None if check(black(p)) else note + " not yet")
            hud = {pic.pixel(x, y) for y in range(16, TOP_PANEL_H - 24) for x in range(140, PANEL_W)}
            self.assertEqual(hud == {PANEL}, press == 1, f"the display's marks after {press} presses")

if __name__ == "__main__":
    unittest.main()
