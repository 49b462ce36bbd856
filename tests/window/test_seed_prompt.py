"""The seed prompt in the real window: how it looks, and which seeds give which galaxy.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_seed_prompt.py \
               SeedPrompt.test_seed_text_chooses_the_galaxy
"""

import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import (BEST, ORBIVANE, PANEL, WHITE, GameCase, Picture, back_to_prompt, enter_game,  # noqa: E402
                        panels_drawn, prompt_shown, select_all, settled, strip_box)
from winharness import App, wait_for_pixels  # noqa: E402


class SeedPrompt(GameCase):
    def test_caption_centred_over_the_strip(self):
        win = self.win
        pic = Picture(wait_for_pixels(self.x, "the seed prompt", prompt_shown(win)), win)
        x0, y0, x1, y1 = strip_box(win)
        # The strip is exactly its box: the panel colour along its inner edge, not just outside it.
        edge = [(x, y0) for x in range(x0, x1)] + [(x, y1 - 1) for x in range(x0, x1)]
        edge += [(x0, y) for y in range(y0, y1)] + [(x1 - 1, y) for y in range(y0, y1)]
        self.assertEqual({pic.pixel(x, y) for x, y in edge}, {PANEL}, "strip edge")
        self.assertEqual(pic.count(PANEL), (x1 - x0) * (y1 - y0) - pic.count(WHITE, x0, y0, x1, y1), "strip")
        # The caption: white text in the 18 rows from H / 2 - 10, centred on the window; the only
        # other white is the field's cursor.
        cy0, cy1 = win.height // 2 - 10, win.height // 2 + 8
        columns = [x for x in range(win.width) if pic.count(WHITE, x, cy0, x + 1, cy1)]
        self.assertGreater(len(columns), 150, "caption columns")
        self.assertLessEqual(abs(columns[0] + columns[-1] + 1 - win.width), 4,
                             f"caption from {columns[0]} to {columns[-1]}")
        self.assertEqual(pic.count(WHITE), pic.count(WHITE, 0, cy0, win.width, cy1) + pic.count(WHITE, x0, y0, x1, y1),
                         "white outside the caption and the field")

    def test_seed_text_chooses_the_galaxy(self):
        x, win = self.x, self.win
        enter_game(x, win, "orbivane")
        first = settled(x, win)
        # The prompt offers "orbivane" again: Ctrl+A and the same seed in upper case replace it.
        back_to_prompt(x, win)
        select_all(x)
        enter_game(x, win, "ORBIVANE")
        same = settled(x, win)
        self.assertEqual(first.differing(same), 0, "galaxy of ORBIVANE")
        self.assertTrue(first.panel_rows_equal(same, top=False), "seed line of ORBIVANE")
        # Another seed, another galaxy.
        back_to_prompt(x, win)
        select_all(x)
        enter_game(x, win, "nebula")
        other = settled(x, win)
        self.assertGreater(first.differing(other), win.width * win.height // 20, "galaxy of nebula")
        self.assertFalse(first.panel_rows_equal(other, top=False), "seed line of nebula")

    def test_command_line_seed_plays_the_galaxy_typed_at_the_prompt(self):
        x, win = self.x, self.win
        enter_game(x, win, "nebula")
        typed = settled(x, win)
        x.close_window(win)
        self.assertEqual(self.app.wait(), 0)
        with App(x, [ORBIVANE, "--seed", "NEBULA"]) as app:
            win = app.window("Orbivane")
            wait_for_pixels(x, "the game without a prompt", panels_drawn(win))
            given = settled(x, win)
            self.assertEqual(typed.differing(given), 0, "galaxy of --seed NEBULA")
            self.assertTrue(typed.panel_rows_equal(given, top=False), "seed line of --seed NEBULA")
            back_to_prompt(x, win)

    def test_best_line_under_the_strip_for_a_seed_won_before(self):
        x, win = self.x, self.win
        empty = Picture(wait_for_pixels(x, "the seed prompt", prompt_shown(win)), win)
        # The game made its records file at start, in its own data folder; a win is added beside it.
        path = os.path.join(self.app.datahome, "orbivane", "records.sqlite")
        self.assertTrue(os.path.exists(path), "records file made at start")
        with sqlite3.connect(path) as db:
            db.execute("INSERT INTO wins (seed, seedvalue, ms, wonat, version) VALUES ('hello', 0, 83456, 0, '1')")
        db.close()
        x0, y0, x1, y1 = strip_box(win)
        band = (0, y1 + 3, win.width, y1 + 21)  # the 18 rows from H / 2 + 32

        def best_line(shot):
            return Picture(shot, win).count(BEST, *band) > 100

        x.focus(win)
        x.type_text("HELLO")
        shown = Picture(wait_for_pixels(x, "the best line", best_line), win)
        columns = [c for c in range(win.width) if shown.count(BEST, c, band[1], c + 1, band[3])]
        self.assertLessEqual(abs(columns[0] + columns[-1] + 1 - win.width), 4,
                             f"best line from {columns[0]} to {columns[-1]}")
        self.assertEqual(shown.count(BEST), shown.count(BEST, *band), "best colour outside its line")
        # Above the strip and below the line, nothing differs from the prompt before.
        changed = [r for r in list(range(0, y0)) + list(range(band[3], win.height)) if shown.rows[r] != empty.rows[r]]
        self.assertEqual(changed, [], "rows changed outside the strip and the best line")
        # Another seed: the line goes.
        select_all(x)
        x.type_text("nobody")
        wait_for_pixels(x, "no best line", lambda shot: Picture(shot, win).count(BEST, *band) == 0)


if __name__ == "__main__":
    unittest.main()
