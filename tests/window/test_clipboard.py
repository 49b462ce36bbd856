"""The seed prompt's copy and paste in the real window reach the desktop's clipboard (the X
CLIPBOARD selection, read and filled with xclip).

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_clipboard.py \
               Clipboard.test_copy_reaches_the_desktop_clipboard
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import GameCase, back_to_prompt, enter_game, select_all, settled  # noqa: E402
from winharness import wait_until  # noqa: E402


def ctrl(x, letter):
    """Ctrl and a letter, held for some frames (the game samples the keys once a frame)."""
    x.key_down("ctrl")
    x.key_down(letter)
    time.sleep(0.15)
    x.key_up(letter)
    x.key_up("ctrl")
    time.sleep(0.1)


class Clipboard(GameCase):
    def clipboard(self):
        return self.x.run("xclip", "-o", "-selection", "clipboard", check=False)

    def offer(self, text):
        """Another program's text on the clipboard: xclip holds it until the test ends."""
        holder = subprocess.Popen(["xclip", "-quiet", "-i", "-selection", "clipboard"], env=self.x.env(),
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (holder.kill(), holder.wait()))
        holder.stdin.write(text.encode())
        holder.stdin.close()
        wait_until("xclip to hold the text", lambda: self.clipboard() == text)

    def test_copy_reaches_the_desktop_clipboard(self):
        x, win = self.x, self.win
        x.focus(win)
        x.type_text("atlas2")
        select_all(x)
        ctrl(x, "c")
        wait_until("the copied seed on the clipboard", lambda: self.clipboard() == "atlas2")
        # Cut takes the selection out of the field too: the prompt starts the blank seed's game.
        ctrl(x, "x")
        wait_until("the cut seed on the clipboard", lambda: self.clipboard() == "atlas2")

    def test_paste_takes_another_programs_text(self):
        x, win = self.x, self.win
        enter_game(x, win, "nebula")
        typed = settled(x, win)
        back_to_prompt(x, win)
        select_all(x)
        # The tab is no character the prompt takes: it is left out, and upper case is the same seed.
        self.offer("NEB\tULA")
        ctrl(x, "v")
        enter_game(x, win)
        pasted = settled(x, win)
        self.assertEqual(typed.differing(pasted), 0, "the galaxy of the pasted seed")
        self.assertTrue(typed.panel_rows_equal(pasted, top=False), "the seed line of the pasted seed")


if __name__ == "__main__":
    unittest.main()
