"""What the orbivane window shows, read from screenshots, and the steps a player takes through it.

    class MyTest(GameCase):
        def test_something(self):
            enter_game(self.x, self.win, "orbivane")
            pic = settled(self.x, self.win)          # the window as a Picture, no world highlighted
            self.assertGreater(pic.count(WORLD_COLOURS[0]), 0)

A Picture holds one int per pixel, so that counting a colour and comparing rows run in C rather
than pixel by pixel in Python (a window is about a million pixels).
"""

import os
import re
import sys
import time
import unittest
from array import array

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from winharness import App, Xvfb, wait_for_pixels, wait_until  # noqa: E402

ORBIVANE = os.environ.get("ORBIVANE", "orbivane")

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
PANEL = (0, 10, 60)               # the heads-up panels and the seed prompt's strip
BEST = (160, 170, 200)            # the seed prompt's best line
LABEL_GREY = (120, 120, 120)      # a price the player cannot pay yet
WORLD_COLOURS = [(220, 20, 30), (0, 185, 40), (0, 95, 235)]
PANEL_W, TOP_PANEL_H, BOTTOM_PANEL_H = 180, 92, 20


def _brighten(c, by):
    return tuple(min(255, v + by) for v in c)


# The hovered world and its neighbours are drawn brighter.
HOVER_COLOURS = [_brighten(c, by) for c in WORLD_COLOURS for by in (72, 48)]


def code(colour):
    """A colour as the int a Picture stores for it."""
    return array("I", bytes((*colour, 0)))[0]


class Picture:
    """The window's part of a screenshot: pixel(x, y) in window coordinates, fast counts and row
    comparisons."""

    def __init__(self, shot, win):
        self.width, self.height = win.width, win.height
        self.rgb = []   # each row's RGB bytes
        self.rows = []  # each row as ints, one a pixel
        for y in range(win.y, win.y + win.height):
            start = (y * shot.width + win.x) * 3
            rgb = shot.data[start:start + win.width * 3]
            padded = bytearray(win.width * 4)
            for i in range(3):
                padded[i::4] = rgb[i::3]
            row = array("I")
            row.frombytes(padded)
            self.rgb.append(rgb)
            self.rows.append(row)

    def pixel(self, x, y):
        return tuple(self.rgb[y][3 * x:3 * x + 3])

    def count(self, colour, x0=0, y0=0, x1=None, y1=None):
        """Pixels of this colour in the box [x0, x1) x [y0, y1) (the whole window by default)."""
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        c = code(colour)
        return sum(row[x0:x1].count(c) for row in self.rows[y0:y1])

    def runs(self, pattern, y):
        """(x, length in pixels) of every match of a regular expression over the RGB bytes of row y
        that starts on a pixel boundary."""
        return [(m.start() // 3, (m.end() - m.start()) // 3)
                for m in re.finditer(pattern, self.rgb[y]) if m.start() % 3 == 0]

    def in_panel(self, x, y):
        return x < PANEL_W and (y < TOP_PANEL_H or y >= self.height - BOTTOM_PANEL_H)

    def differing(self, other, dx=0, dy=0):
        """Galaxy pixels (x, y) of this picture whose counterpart (x + dx, y + dy) in the other lies in
        the window and differs. Panels on either side are left out, and so are pixels that are grey
        on one side and white on the other: a price label turns white once it is affordable."""
        labels = {code(LABEL_GREY), code(WHITE)}
        total = 0
        for y in range(max(0, -dy), min(self.height, other.height - dy)):
            lo, hi = max(0, -dx), min(self.width, other.width - dx)
            if self.in_panel(0, y):
                lo = max(lo, PANEL_W)
            if other.in_panel(0, y + dy):
                lo = max(lo, PANEL_W - dx)
            if lo >= hi:
                continue
            a, b = self.rows[y][lo:hi], other.rows[y + dy][lo + dx:hi + dx]
            if a != b:
                total += sum(1 for p, q in zip(a, b) if p != q and not (p in labels and q in labels))
        return total

    def panel_rows_equal(self, other, top):
        """Whether the top (or bottom) panel is the same in both pictures."""
        ys = range(TOP_PANEL_H) if top else range(self.height - BOTTOM_PANEL_H, self.height)
        return all(self.rows[y][:PANEL_W] == other.rows[y][:PANEL_W] for y in ys)

    def hovered(self):
        """Whether some world is drawn highlighted, as under the pointer."""
        return any(self.count(c) for c in HOVER_COLOURS)


# ---- steps ---------------------------------------------------------------------------------------
def _card_left(win):
    """A point just inside the left edge of the how to play card (560 wide, centred), on the middle
    row: black on the seed prompt and wherever else the card is not."""
    return win.x + (win.width - 560) // 2 + 3, win.y + win.height // 2


def panels_drawn(win):
    """A check for wait_for_pixels: both heads-up panels show in the window."""
    def check(shot):
        return (shot.pixel(win.x + 1, win.y + 1) == PANEL
                and shot.pixel(win.x + 1, win.y + win.height - 2) == PANEL)
    return check


def strip_box(win):
    """The seed prompt's dark strip in window coordinates (x0, y0, x1, y1): one pixel round the
    field at (W / 2 - 60, H / 2 + 10), 122 x 20."""
    x0, y0 = win.width // 2 - 61, win.height // 2 + 9
    return x0, y0, x0 + 122, y0 + 20


def prompt_shown(win):
    """A check for wait_for_pixels: the seed prompt, not the game, is on screen."""
    x0, y0, x1, y1 = strip_box(win)

    def check(shot):
        return (shot.pixel(win.x + x0, win.y + y1 - 1) == PANEL and shot.pixel(win.x + x1 - 1, win.y + y0) == PANEL
                and shot.pixel(win.x + 1, win.y + 1) != PANEL and shot.pixel(*_card_left(win)) != PANEL)
    return check


def how_to_play_shown(win):
    """A check for wait_for_pixels: the how to play card is up."""
    def check(shot):
        x, y = _card_left(win)
        return shot.pixel(x, y) == PANEL and shot.pixel(x - 6, y) != PANEL
    return check


def close_how_to_play(x, win):
    """A first run shows how to play over the prompt: Escape closes it."""
    wait_for_pixels(x, "how to play", how_to_play_shown(win))
    x.focus(win)
    x.hold_key("Escape", 0.2)
    wait_for_pixels(x, "the seed prompt", prompt_shown(win))


def enter_game(x, win, seed=""):
    """From the seed prompt into the game: type the seed, hold Enter, wait for the panels."""
    x.focus(win)
    if seed:
        x.type_text(seed)
    x.hold_key("Return", 0.2)
    return wait_for_pixels(x, "the heads-up panels", panels_drawn(win))


def back_to_prompt(x, win):
    """Escape held: the game ends and the next one starts at the seed prompt."""
    x.hold_key("Escape")
    wait_for_pixels(x, "the seed prompt", prompt_shown(win))


def zoom_in(x, win, notches):
    """Wheel notches away from the user with the pointer in the window's middle, one a few frames
    apart (the view zooms a step a frame): the game opens on the whole galaxy, with small discs."""
    x.move_mouse(win.x + win.width // 2, win.y + win.height // 2)
    for _ in range(notches):
        x.run("xdotool", "click", "4")
        time.sleep(0.1)


def select_all(x):
    """Ctrl+A, held for some frames, as a hand does."""
    x.key_down("ctrl")
    x.key_down("a")
    time.sleep(0.15)
    x.key_up("a")
    x.key_up("ctrl")
    time.sleep(0.1)


def parking_spots(x, win):
    """Places for the pointer where it may hover no world: the screen's corners off the window, then
    window corners and edges away from the panels. Which one does depends on the view."""
    assert win.x > 0 and win.y > 0, "the window covers the screen's corner"
    (sw, sh), (w, h) = x.size, (win.width, win.height)
    inside = [(w - 2, 1), (w - 2, h - 2), (w // 2, 1), (w // 2, h - 2), (w - 2, h // 2), (PANEL_W + 2, h // 2)]
    return [(0, 0), (sw - 1, sh - 1)] + [(win.x + px, win.y + py) for px, py in inside]


def settled(x, win, problem=lambda pic: None, timeout=15):
    """Screenshots of the window until two in a row show the same galaxy, no world drawn
    highlighted, and problem(last) gives None; gives the last Picture. The pointer goes from one
    parking spot to the next while a world shows highlighted. Fails on timeout with the last
    problem."""
    spots = parking_spots(x, win)
    box = {"last": None, "why": "no screenshot", "spot": 0}
    x.move_mouse(*spots[0])

    def look():
        pic = Picture(x.screenshot(), win)
        prev, box["last"] = box["last"], pic
        if pic.hovered():
            box["why"] = "a world drawn highlighted wherever the pointer was parked"
            box["spot"] = (box["spot"] + 1) % len(spots)
            x.move_mouse(*spots[box["spot"]])
        elif prev is None or pic.differing(prev) != 0:
            box["why"] = "the galaxy still changing"
        else:
            box["why"] = problem(pic)
            return box["why"] is None
        return False

    try:
        wait_until("a settled picture", look, timeout, step=0.05)
    except AssertionError:
        raise AssertionError(f"no settled picture after {timeout} s: {box['why']}") from None
    return box["last"]


class GameCase(unittest.TestCase):
    """Each test gets its own Xvfb and a running game, left at the seed prompt."""

    def setUp(self):
        self.x = Xvfb().__enter__()
        self.addCleanup(self.x.__exit__, None, None, None)
        self.app = App(self.x, [ORBIVANE]).__enter__()
        self.addCleanup(self.app.__exit__, None, None, None)
        self.win = self.app.window("Orbivane")
        close_how_to_play(self.x, self.win)  # a first run: no win recorded in its fresh data folder
