"""The README's screenshots script (scripts/screenshots.py) played through: a change that breaks
its steps, or what its pictures show, fails here.

Run:  ORBIVANE=build/game/orbivane python3 tests/window/test_screenshots.py
"""

import os
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import cvd  # noqa: E402
import screenshots  # noqa: E402
from gamescreen import ORBIVANE, PANEL, WHITE, strip_box  # noqa: E402

WON_GAME = os.environ.get("WON_GAME", "won_game")
ACCENT = (255, 210, 90)  # what the player should not miss: a title, "New best!"
BUTTON = (30, 50, 120)


def read_png(path):
    """(width, height, RGB rows) of an 8-bit RGB PNG whose rows are all unfiltered, as
    screenshots.write_png makes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, size = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    w, h = size
    rows = [raw[y * (3 * w + 1) + 1:(y + 1) * (3 * w + 1)] for y in range(h)]
    return w, h, rows


class Screenshots(unittest.TestCase):
    def test_script_saves_the_prompt_and_a_game_in_progress(self):
        with tempfile.TemporaryDirectory() as out:
            shots = screenshots.take(ORBIVANE, out, won_game=WON_GAME)
            for name, pic in [("how-to-play.png", shots["howto"]), ("seed-prompt.png", shots["prompt"]),
                              ("game.png", shots["game"]), ("game-marks.png", shots["marks"]),
                              ("win-card.png", shots["card"])]:
                w, h, rows = read_png(os.path.join(out, name))
                self.assertEqual((w, h), (960, 720), name)
                self.assertTrue(rows == [bytes(r) for r in pic.rgb], f"{name} holds the screenshot")
            for vision in cvd.DEFICIENCIES:
                name = f"game-marks-{vision}.png"
                _, _, rows = read_png(os.path.join(out, name))
                self.assertTrue(rows == cvd.simulate_rows(shots["marks"].rgb, vision), f"{name} is the simulation")

        prompt, game = shots["prompt"], shots["game"]
        # The prompt: its strip with the typed seed in white, no heads-up panels.
        x0, y0, x1, y1 = strip_box(prompt)
        self.assertEqual(prompt.pixel(x1 - 2, y0 + 1), PANEL, "strip")
        self.assertGreater(prompt.count(WHITE, x0, y0, x1, y1), 50, "typed seed in the strip")
        self.assertNotEqual(prompt.pixel(1, 1), PANEL, "no panels on the prompt")
        # The game: panels, the three starting worlds and three bought ones ringed, on the whole
        # galaxy (atlas2 has 30 worlds; discs that touch one of their colour are not counted apart).
        self.assertEqual(game.pixel(1, 1), PANEL, "top panel")
        self.assertGreaterEqual(shots["owned"], 6, "worlds owned")
        self.assertGreaterEqual(shots["worlds"], 24, "worlds seen whole")
        self.assertGreaterEqual(shots["radius"], 16, "discs never below 16 pixels")
        # With marks: the same game plus black marks; without, no black inside the panels' right.
        marks = shots["marks"]
        self.assertGreater(marks.count((0, 0, 0), 150, 16, 180, 70), 20, "the display's marks")
        self.assertEqual(game.count((0, 0, 0), 150, 16, 180, 70), 0, "no marks before M")
        # How to play: its card in the middle, its title in the accent colour; the win card: the
        # galaxy all ringed around a card with its buttons.
        howto = shots["howto"]
        self.assertGreater(howto.count(PANEL), 560 * 200, "the card")
        self.assertGreater(howto.count(ACCENT), 20, "its title")
        card = shots["card"]
        self.assertEqual(card.pixel(card.width // 2, card.height // 2 - 20), PANEL, "the win card")
        self.assertGreater(card.count(BUTTON), 1000, "its buttons")
        self.assertGreater(card.count(ACCENT), 20, "a new best")


if __name__ == "__main__":
    unittest.main()
