"""Screenshots of the real game for the README: how to play (the first run's first screen), the
seed prompt with a seed typed, a game in progress after a few purchases (the game opens on the whole
galaxy), the same game with its marks for colour-blind players (the key M), also as it looks with
protanopia, deuteranopia and tritanopia, and the win card (won_game, a window test's program: the
game's own screens on a galaxy won at once). The window tests run the same steps.

    python3 scripts/screenshots.py ORBIVANE OUTDIR [WON_GAME]
        # writes OUTDIR/how-to-play.png, OUTDIR/seed-prompt.png, OUTDIR/game.png,
        # OUTDIR/game-marks.png, OUTDIR/game-marks-*.png and, with WON_GAME, OUTDIR/win-card.png

Tools needed: Xvfb, xdotool and ImageMagick (as for the window tests).
"""

import os
import re
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import cvd  # noqa: E402
from gamescreen import (PANEL, WHITE, WORLD_COLOURS, Picture, close_how_to_play, how_to_play_shown,  # noqa: E402
                        panels_drawn, prompt_shown, settled)
from winharness import App, HarnessError, Xvfb, wait_for_pixels, wait_until  # noqa: E402

SEED = "atlas2"       # the starting worlds border cheap worlds of every colour: purchases come soon
PURCHASES = 3
SCREEN = (1152, 848)  # a 960 x 720 window


class World:
    """A world disc found in a Picture: centre, radius, colour index, whether it is ringed (owned)
    and the colour of its price label (None without one)."""

    def __init__(self, colour, x0, y0, x1, y1):
        self.colour = colour
        self.cx, self.cy = (x0 + x1) / 2, (y0 + y1) / 2
        self.r = (x1 - x0) / 2
        self.owned = False
        self.label = None

    def __repr__(self):
        return f"World({self.colour}, {self.cx:.0f}, {self.cy:.0f}, r={self.r:.0f}, owned={self.owned}, label={self.label})"


def find_worlds(pic):
    """The whole discs in the picture (none cut by the window's edge, none under the panels)."""
    worlds = []
    for index, colour in enumerate(WORLD_COLOURS):
        pattern = b"(?:" + re.escape(bytes(colour)) + b")+"
        boxes = []  # [x0, y0, x1, y1] of runs joined row to row
        open_boxes = []
        for y in range(pic.height):
            runs = pic.runs(pattern, y)
            still_open = []
            for x, n in runs:
                joined = [b for b in open_boxes if b[0] <= x + n and x <= b[2]]
                if joined:
                    box = joined[0]
                    for other in joined[1:]:
                        box[0], box[1] = min(box[0], other[0]), min(box[1], other[1])
                        box[2], box[3] = max(box[2], other[2]), max(box[3], other[3])
                        boxes.remove(other)
                        open_boxes.remove(other)
                    box[0], box[2], box[3] = min(box[0], x), max(box[2], x + n), y + 1
                else:
                    box = [x, y, x + n, y + 1]
                    boxes.append(box)
                still_open.append(box)
            open_boxes = [b for b in boxes if b[3] == y + 1 and b in still_open]
        for x0, y0, x1, y1 in boxes:
            w, h = x1 - x0, y1 - y0
            if w < 20 or abs(w - h) > 2 or x0 == 0 or y0 == 0 or x1 == pic.width or y1 == pic.height:
                continue
            if pic.in_panel(x0, y0) or pic.in_panel(x1, y1) or pic.in_panel(x0, y1) or pic.in_panel(x1, y0):
                continue
            worlds.append(World(index, x0, y0, x1, y1))
    for wd in worlds:
        ring = [(wd.cx + dx * (wd.r + 2), wd.cy + dy * (wd.r + 2)) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))]
        wd.owned = sum(pic.pixel(int(x), int(y)) == WHITE for x, y in ring) >= 3
        inner = {pic.pixel(x, y) for y in range(int(wd.cy - wd.r / 2), int(wd.cy + wd.r / 2))
                 for x in range(int(wd.cx - wd.r / 2), int(wd.cx + wd.r / 2))}
        inner -= {tuple(WORLD_COLOURS[wd.colour])}
        if WHITE in inner:
            wd.label = "white"
        elif inner:
            wd.label = "grey"
    return worlds


def write_png(pic, path, rows=None):
    """A Picture (or other RGB rows of its size) as an 8-bit RGB PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(row) for row in (pic.rgb if rows is None else rows))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", pic.width, pic.height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def click(x, px, py, button=1):
    x.move_mouse(px, py)
    time.sleep(0.1)
    x.run("xdotool", "mousedown", str(button))
    time.sleep(0.1)
    x.run("xdotool", "mouseup", str(button))


def buy(x, win, want, timeout):
    """Buys worlds as soon as they are affordable (their price label turns white) until want of them
    are bought."""
    start_owned, end = None, time.monotonic() + timeout
    while True:
        pic = settled(x, win)
        worlds = find_worlds(pic)
        owned = sum(w.owned for w in worlds)
        if start_owned is None:
            start_owned = owned
        if owned - start_owned >= want:
            return
        if time.monotonic() > end:
            raise HarnessError(f"bought {owned - start_owned} of {want} worlds in {timeout} s: {worlds}")
        affordable = [w for w in worlds if not w.owned and w.label == "white"]
        if affordable:
            w = affordable[0]
            click(x, win.x + int(w.cx), win.y + int(w.cy))
        time.sleep(0.5)


WON_MS = 331800       # the time on the win card's picture


def take_win_card(won_game, outdir, seed=SEED):
    """Writes outdir/win-card.png: the card over a galaxy won in WON_MS, the seed's first win. Gives
    the Picture."""
    with Xvfb(*SCREEN) as x, App(x, [won_game, seed, str(WON_MS)]) as app:
        win = app.window("Orbivane")
        wait_for_pixels(x, "the win card",
                        lambda shot: shot.pixel(win.x + win.width // 2, win.y + win.height // 2 - 20) == PANEL)
        x.move_mouse(0, 0)
        card = settled(x, win)
    write_png(card, os.path.join(outdir, "win-card.png"))
    return card


def take(orbivane, outdir, seed=SEED, purchases=PURCHASES, timeout=120, won_game=None):
    """Plays the steps and writes outdir/how-to-play.png, outdir/seed-prompt.png, outdir/game.png
    and, after the key M, outdir/game-marks.png with its simulations outdir/game-marks-VISION.png;
    with won_game also outdir/win-card.png. Gives the Pictures saved and what the game showed:
    {"howto": Picture, "prompt": Picture, "game": Picture, "marks": Picture, "card": Picture or
    None, "owned": worlds owned at the end, "worlds": the worlds seen whole, "radius": the discs'
    radius}."""
    os.makedirs(outdir, exist_ok=True)
    with Xvfb(*SCREEN) as x, App(x, [orbivane]) as app:
        win = app.window("Orbivane")
        x.move_mouse(0, 0)  # the pointer off the picture
        howto = Picture(wait_for_pixels(x, "how to play", how_to_play_shown(win)), win)
        write_png(howto, os.path.join(outdir, "how-to-play.png"))
        close_how_to_play(x, win)
        x.focus(win)
        x.type_text(seed)
        x.move_mouse(0, 0)  # the pointer off the picture
        prompt = Picture(x.screenshot(), win)
        write_png(prompt, os.path.join(outdir, "seed-prompt.png"))
        x.hold_key("Return", 0.2)
        wait_for_pixels(x, "the heads-up panels", panels_drawn(win))
        buy(x, win, purchases, timeout)
        game = settled(x, win)
        write_png(game, os.path.join(outdir, "game.png"))
        x.hold_key("m", 0.2)
        marks = settled(x, win, lambda pic: None if pic.count((0, 0, 0), 150, 16, 180, 70) else "no marks yet")
        write_png(marks, os.path.join(outdir, "game-marks.png"))
        for vision in cvd.DEFICIENCIES:
            write_png(marks, os.path.join(outdir, f"game-marks-{vision}.png"), cvd.simulate_rows(marks.rgb, vision))
    worlds = find_worlds(game)
    card = take_win_card(won_game, outdir, seed) if won_game else None
    return {"howto": howto, "prompt": prompt, "game": game, "marks": marks, "card": card,
            "owned": sum(w.owned for w in worlds), "worlds": len(worlds),
            "radius": max((w.r for w in worlds), default=0)}


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    result = take(sys.argv[1], sys.argv[2], won_game=sys.argv[3] if len(sys.argv) == 4 else None)
    print(f"{sys.argv[2]}: how-to-play.png, seed-prompt.png, game.png, game-marks*.png"
          f"{', win-card.png' if result['card'] else ''} ({result['owned']} worlds owned)")
