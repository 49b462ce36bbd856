"""The heads-up display's text as drawn by the embedded font in the real window.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_hud_text.py \
               HudText.test_resources_in_white_glyphs
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import (PANEL, PANEL_W, TOP_PANEL_H, WHITE, WORLD_COLOURS, GameCase, enter_game,  # noqa: E402
                        settled)

# Where the display's lines go: "Resources:" at (8, 4), the R, G and B lines at (8, 18 + 16 i),
# "Elapsed: ..." at (8, 66); a line is one 18-pixel cell high, glyphs at most 12 wide.
CELL_H, MAX_W = 18, 12
RESOURCES = (8, 4, 8 + len("Resources:") * MAX_W, 4 + CELL_H)
ELAPSED = (8, 66, PANEL_W, 66 + CELL_H)


def glyphs(pic, x0, y0, x1, y1, colour):
    """The runs of columns holding this colour, split at empty columns: one a glyph, each as the
    set of its pixels relative to its first column."""
    found, current = [], None
    for x in range(x0, x1):
        column = {y - y0 for y in range(y0, y1) if pic.pixel(x, y) == colour}
        if column:
            if current is None:
                current = (x, set())
                found.append(current)
            current[1].update((x - current[0], y) for y in column)
        else:
            current = None
    return [pixels for _, pixels in found]


class HudText(GameCase):
    def test_resources_in_white_glyphs(self):
        enter_game(self.x, self.win, "orbivane")
        pic = settled(self.x, self.win)

        # "Resources:" is ten white glyphs on the panel colour, crisp (no blended edges); the two
        # e's and the two s's are the same glyph, and e, s and R are different ones.
        x0, y0, x1, y1 = RESOURCES
        row_colours = {pic.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)}
        letters = glyphs(pic, x0, y0, x1, y1, WHITE)
        self.assertEqual(len(letters), 10, "glyphs of Resources:")
        self.assertEqual(row_colours, {PANEL, WHITE}, "colours of the Resources: line")
        R, e, s = letters[0], letters[1], letters[2]
        self.assertEqual(letters[7], e, "second e")
        self.assertEqual(letters[8], s, "second s")
        self.assertTrue(R != e and e != s and R != s, "R, e and s drawn alike")
        self.assertGreater(len(R), 10, "pixels of R")

        # Every line starts with a capital at the same place in its cell: "Resources:" at (8, 4), the
        # R, G and B lines in their worlds' colours at (8, 18 + 16 i), "Elapsed: ..." at (8, 66).
        lines = [("Resources:", WHITE, 4, 0, 40), ("Elapsed:", WHITE, 66, 40, TOP_PANEL_H)]
        lines += [(f"resource line {i}", c, 18 + 16 * i, 0, TOP_PANEL_H) for i, c in enumerate(WORLD_COLOURS)]
        corners = {}
        for note, colour, y, band0, band1 in lines:
            drawn = [(px, py) for py in range(band0, band1) for px in range(PANEL_W) if pic.pixel(px, py) == colour]
            self.assertTrue(drawn, note)
            corners[note] = (min(px for px, _ in drawn) - 8, min(py for _, py in drawn) - y)
        self.assertEqual(len(set(corners.values())), 1, f"corners of the first glyphs in their cells: {corners}")
        self.assertLessEqual(corners["Resources:"][0], 2, "left edge of the R")  # a pixel of side bearing at most

        # No white in the top panel outside the two white lines, nor a resource line's colour outside
        # that line.
        def inside(x, y, box):
            return box[0] <= x < box[2] and box[1] <= y < box[3]
        stray = [(x, y) for y in range(TOP_PANEL_H) for x in range(PANEL_W)
                 if pic.pixel(x, y) == WHITE and not inside(x, y, RESOURCES) and not inside(x, y, ELAPSED)]
        self.assertEqual(stray, [], "white outside the text lines")
        for i, colour in enumerate(WORLD_COLOURS):
            line = (8, 18 + 16 * i, PANEL_W, 18 + 16 * i + CELL_H)
            others = pic.count(colour, 0, 0, PANEL_W, TOP_PANEL_H) - pic.count(colour, *line)
            self.assertEqual(others, 0, f"colour of resource line {i} outside it")


if __name__ == "__main__":
    unittest.main()
