"""Watching a replay in the real window: `orbivane --replay FILE` opens the game's window, here on a
smaller screen than the game was played on, with the whole galaxy drawn to fit it; plays the game as
it was (the display's clock running), Space pauses it (the picture stands still) and goes on, and
Escape ends the program.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_replay.py \
               Replay.test_plays_pauses_and_escape_ends_it
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import ORBIVANE, PANEL, PANEL_W, TOP_PANEL_H, Picture, panels_drawn  # noqa: E402
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

# Recorded on a 1728 x 952 logical screen at scale 1 (tests/data/replays/README.md).
REPLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "replays", "atlas2-desktop.replay")


def top_panel(pic):
    """The display's top panel (resources and the elapsed clock) as rows of pixels."""
    return [bytes(pic.rgb[y][:3 * PANEL_W]) for y in range(TOP_PANEL_H)]


class Replay(unittest.TestCase):
    def test_plays_pauses_and_escape_ends_it(self):
        with Xvfb(1600, 1000) as x, App(x, [ORBIVANE, "--replay", REPLAY]) as app:
            win = app.window("Orbivane")
            self.assertEqual((win.width, win.height), (1408, 872), "the game's window: the screen less 192 x 128")
            wait_for_pixels(x, "the display's panels", panels_drawn(win))
            pic = Picture(x.screenshot(), win)
            edges = [pic.pixel(px, py) for px in range(PANEL_W + 1, win.width - 1) for py in (0, win.height - 30)]
            self.assertEqual(set(edges), {(0, 0, 0)}, "the galaxy drawn whole, clear of the window's edges")
            # The strip at the bottom right says what the keys do.
            self.assertEqual(Picture(x.screenshot(), win).pixel(win.width - 2, win.height - 2), PANEL)

            first = top_panel(Picture(x.screenshot(), win))
            wait_until("the clock to run", lambda: top_panel(Picture(x.screenshot(), win)) != first)

            x.hold_key("space", 0.1)
            time.sleep(0.3)
            paused = Picture(x.screenshot(), win)
            time.sleep(1.0)
            still = Picture(x.screenshot(), win)
            self.assertEqual(paused.differing(still), 0, "paused: the galaxy stands still")
            self.assertEqual(top_panel(paused), top_panel(still), "paused: the clock stands still")

            x.hold_key("space", 0.1)
            wait_until("the clock to run again", lambda: top_panel(Picture(x.screenshot(), win)) != top_panel(still))

            x.hold_key("Escape", 0.2)
            self.assertEqual(app.wait(), 0, app.stderr())


if __name__ == "__main__":
    unittest.main()
