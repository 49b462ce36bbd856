"""The X server going away under the game: at the seed prompt, in a game, and right after the game
was asked to end (SIGTERM). Whatever the moment, the game ends within a second, with one line on
standard error at most, and never hangs on the dead connection.

Run one case:  ORBIVANE=build/game/orbivane python3 tests/window/test_display_loss.py \
               DisplayLoss.test_server_killed_at_the_prompt
"""

import os
import random
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamescreen import ORBIVANE, panels_drawn  # noqa: E402
from winharness import App, Xvfb, wait_for_pixels  # noqa: E402

ROUNDS = 8
LIMIT_S = 1.0


class DisplayLoss(unittest.TestCase):
    def lose_the_display(self, argv, before=lambda x, win, app: None):
        """Rounds of: start the game, let it run a random few frames, do `before`, kill the server;
        the game must be gone within LIMIT_S of the kill."""
        rng = random.Random(1)
        for n in range(ROUNDS):
            with self.subTest(round=n), Xvfb() as x, App(x, argv) as app:
                win = app.window("Orbivane")
                time.sleep(rng.uniform(0, 0.3))  # somewhere in a frame, a flip or a sleep
                before(x, win, app)
                x.proc.kill()
                killed = time.monotonic()
                try:
                    status = app.wait(timeout=10)
                finally:
                    took = time.monotonic() - killed
                self.assertLess(took, LIMIT_S, f"ended {took:.2f} s after the server")
                self.assertIn(status, (0, 1))
                lines = app.stderr().strip().splitlines()
                self.assertLessEqual(len(lines), 1, lines)
                if status == 1:
                    self.assertEqual(lines, ["orbivane: lost the connection to the display"])

    def test_server_killed_at_the_prompt(self):
        self.lose_the_display([ORBIVANE, "--no-records"])

    def test_server_killed_in_a_game(self):
        def playing(x, win, app):
            wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
        self.lose_the_display([ORBIVANE, "--no-records", "--seed", "lost"], playing)

    def test_server_killed_right_after_sigterm(self):
        def terminated(x, win, app):
            os.kill(app.proc.pid, signal.SIGTERM)
        self.lose_the_display([ORBIVANE, "--seed", "lost"], terminated)


if __name__ == "__main__":
    unittest.main()
