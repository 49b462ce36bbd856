"""The game's sound as a player meets it, in the real window under Xvfb, heard through SDL's disk
audio driver (which writes every sample the game plays to a file): silence until something
happens, a sound for a click on a world that cannot be afforded yet, and S muting the rest and
keeping the choice in the settings file for the next run.

Run:  ORBIVANE=build/game/orbivane python3 tests/window/test_sound.py
"""

import array
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import screenshots  # noqa: E402
from gamescreen import ORBIVANE, panels_drawn, settled  # noqa: E402
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

RATE = 48000


def samples(path):
    """The mono float samples the disk driver has written so far."""
    data = array.array("f")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) // 4 * 4])
    return data


def loudest(data, start=0):
    return max((abs(v) for v in data[start:]), default=0.0)


class Sound(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orbivane-sound-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.audio = os.path.join(self.dir, "audio.raw")
        self.config = os.path.join(self.dir, "config")

    def play(self, x, *args):
        env = dict(x.env(), SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=self.audio, XDG_CONFIG_HOME=self.config)
        return App(x, [ORBIVANE, "--no-records", "--seed", "atlas2", *args], env)

    def refuse(self, x, win):
        """Clicks a world for sale whose price the player cannot pay yet (its label grey)."""
        worlds = [w for w in screenshots.find_worlds(settled(x, win)) if not w.owned and w.label == "grey"]
        self.assertTrue(worlds, "a world priced out of reach")
        screenshots.click(x, win.x + int(worlds[0].cx), win.y + int(worlds[0].cy))

    def test_a_refused_click_is_heard_and_s_mutes_for_this_run_and_the_next(self):
        with Xvfb() as x, self.play(x) as app:
            win = app.window("Orbivane")
            wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
            time.sleep(0.3)
            self.assertEqual(loudest(samples(self.audio)), 0.0, "silence while nothing happens")
            self.refuse(x, win)
            wait_until("the refused click's sound", lambda: loudest(samples(self.audio)) > 0.01, timeout=5)

            x.focus(win)
            x.hold_key("s")
            wait_until("the settings file", lambda: os.path.exists(os.path.join(self.config, "orbivane", "settings.conf")))
            with open(os.path.join(self.config, "orbivane", "settings.conf")) as f:
                self.assertEqual(f.read(), "mute=1\n")
            time.sleep(0.2)
            muted_from = len(samples(self.audio))
            self.refuse(x, win)
            time.sleep(0.5)
            self.assertEqual(loudest(samples(self.audio), muted_from), 0.0, "muted: silence")
            x.close_window(win)
            self.assertEqual(app.wait(), 0)

        # The next run starts muted from the settings.
        os.remove(self.audio)
        with Xvfb() as x, self.play(x) as app:
            win = app.window("Orbivane")
            wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
            self.refuse(x, win)
            time.sleep(0.5)
            self.assertEqual(loudest(samples(self.audio)), 0.0, "still muted")
            x.close_window(win)
            self.assertEqual(app.wait(), 0)

    def test_without_a_sound_device_one_line_and_the_game_plays(self):
        with Xvfb() as x:
            env = dict(x.env(), SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(self.dir, "none", "audio.raw"),
                       XDG_CONFIG_HOME=self.config)
            with App(x, [ORBIVANE, "--no-records", "--seed", "atlas2"], env) as app:
                win = app.window("Orbivane")
                wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
                self.refuse(x, win)
                time.sleep(0.3)
                self.assertTrue(app.running())
                x.close_window(win)
                self.assertEqual(app.wait(), 0)
                lines = app.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("orbivane: no sound: "), lines)


if __name__ == "__main__":
    unittest.main()
