"""Quick presses in the real window, as xdotool makes them and as a touchpad's tap does: a click
with no hold, a key at xdotool's default (down for 12 ms), a click followed at once by a move onto
another world. Each is counted once, and a click buys the world it was made on.

Run one case:  ORBIVANE=build/game/orbivane XCLOSE=build/tests/window/xclose \
               python3 tests/window/test_quick_input.py QuickInput.test_clicks_with_no_hold_each_count
"""

import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import screenshots  # noqa: E402
from gamescreen import (PANEL, PANEL_W, TOP_PANEL_H, GameCase, enter_game, panels_drawn,  # noqa: E402
                        prompt_shown, settled)
from test_galaxy_view import disc_diameter  # noqa: E402
from winharness import wait_for_pixels, wait_until  # noqa: E402

TIMES = 20


def marks_shown(win, on):
    """A check for wait_for_pixels: the display's marks beside the resource lines are on (or off)."""
    def check(shot):
        hud = {shot.pixel(win.x + x, win.y + y) for y in range(16, TOP_PANEL_H - 24) for x in range(140, PANEL_W)}
        return (hud != {PANEL}) == on
    return check


class QuickInput(GameCase):
    def xdotool(self, *args):
        self.x.run("xdotool", *args)

    def test_clicks_with_no_hold_each_count(self):
        # A wheel notch (xdotool's button 4: a press and a release at once) zooms in one step; the
        # middle button, clicked with no hold, goes back to the opening view of the whole galaxy.
        enter_game(self.x, self.win, screenshots.SEED)
        centre = (str(self.win.x + self.win.width // 2), str(self.win.y + self.win.height // 2))
        home = disc_diameter(settled(self.x, self.win))
        for i in range(TIMES):
            for button, diameter in (("4", home * 1.25), ("2", home)):
                self.xdotool("mousemove", *centre, "click", button)
                def wrong_size(p, diameter=diameter, button=button):
                    d = disc_diameter(p)
                    return None if abs(d - diameter) <= 2 else f"click {i + 1} of button {button}: disc {d} wide"
                settled(self.x, self.win, wrong_size)

    def test_keys_at_xdotools_default_each_count(self):
        win = self.win
        enter_game(self.x, win, screenshots.SEED)
        # M switches the marks, once a press: a press lost or counted twice leaves them as they were.
        for i in range(TIMES):
            self.xdotool("key", "m")
            wait_for_pixels(self.x, f"the marks {'on' if i % 2 == 0 else 'off'} after {i + 1} taps of M",
                            marks_shown(win, i % 2 == 0))
        # Escape leaves the game, Return confirms the seed at the prompt.
        for i in range(TIMES):
            self.xdotool("key", "Escape")
            wait_for_pixels(self.x, f"the seed prompt after Escape tap {i + 1}", prompt_shown(win))
            self.xdotool("key", "Return")
            wait_for_pixels(self.x, f"the game after Return tap {i + 1}", panels_drawn(win))

    def test_a_click_then_a_move_buys_the_world_clicked(self):
        win = self.win
        enter_game(self.x, win, screenshots.SEED)

        def worlds():
            return screenshots.find_worlds(settled(self.x, win))

        def affordable():
            ws = worlds()
            return next(((w, ws) for w in ws if not w.owned and w.label == "white"), None)

        target, ws = wait_until("a world the player can buy", affordable, timeout=60, step=0.5)
        mine = next(w for w in ws if w.owned)
        at = lambda w: (str(win.x + int(w.cx)), str(win.y + int(w.cy)))  # noqa: E731
        # Clicks on a world of the player's own (nothing to buy there), each followed at once by a
        # move onto the world for sale: that one is never bought. Half are held for a few frames.
        for i in range(TIMES):
            press = ["click", "1"] if i % 2 else ["mousedown", "1", "sleep", "0.07", "mouseup", "1"]
            self.xdotool("mousemove", *at(mine), *press, "mousemove", *at(target))
            time.sleep(0.1)
            bought = [w for w in worlds() if w.owned and abs(w.cx - target.cx) < 2 and abs(w.cy - target.cy) < 2]
            self.assertEqual(bought, [], f"the world moved onto was bought after click {i + 1} ({' '.join(press)})")
        # A click with no hold on the world for sale, then at once onto the player's own: bought.
        self.xdotool("mousemove", *at(target), "click", "1", "mousemove", *at(mine))
        wait_until("the world clicked bought",
                   lambda: any(w.owned and abs(w.cx - target.cx) < 2 and abs(w.cy - target.cy) < 2 for w in worlds()),
                   timeout=10, step=0.2)


if __name__ == "__main__":
    unittest.main()
