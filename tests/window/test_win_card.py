"""The win card in the real window: C puts the result line on the desktop's clipboard (the X
CLIPBOARD selection, read with xclip), Enter plays the same galaxy again and Escape goes to the seed
prompt. The game is tests/window/won_game.cpp: the game's own screens with a galaxy won at once.

Run one case:  WON_GAME=build/tests/window/won_game python3 tests/window/test_win_card.py \
               WinCard.test_c_copies_the_result_to_the_desktop_clipboard
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import PANEL, Picture, panels_drawn, prompt_shown  # noqa: E402
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

WON_GAME = os.environ.get("WON_GAME", "won_game")


def card_shown(win):
    """A check for wait_for_pixels: the card's panel in the window's middle, over the galaxy."""
    def check(shot):
        return shot.pixel(win.x + win.width // 2, win.y + win.height // 2 - 20) == PANEL
    return check


class WinCard(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.app = App(self.x, [WON_GAME, "My Seed"]).__enter__()
        self.addCleanup(self.app.__exit__, None, None, None)
        self.win = self.app.window("Orbivane")
        wait_for_pixels(self.x, "the win card", card_shown(self.win))
        self.x.focus(self.win)

    def clipboard(self):
        return self.x.run("xclip", "-o", "-selection", "clipboard", check=False)

    def test_c_copies_the_result_to_the_desktop_clipboard(self):
        self.x.hold_key("c", 0.2)
        line = wait_until("the result on the clipboard", lambda: self.clipboard() or None)
        self.assertRegex(line, r"^Orbivane: I won the galaxy my seed in \d+\.\d\d s\. Play it: "
                               r"orbivane --seed 'my seed'$")

    def test_enter_plays_again_and_escape_goes_to_the_prompt(self):
        card = Picture(self.x.screenshot(), self.win)
        self.x.hold_key("Return", 0.2)
        # The same galaxy, not won: the card is gone and the panels stay.
        wait_for_pixels(self.x, "the game again", lambda shot: not card_shown(self.win)(shot)
                        and panels_drawn(self.win)(shot))
        self.assertEqual(card.pixel(1, 1), PANEL)
        self.x.hold_key("Escape", 0.2)
        wait_for_pixels(self.x, "the seed prompt", prompt_shown(self.win))


if __name__ == "__main__":
    unittest.main()
