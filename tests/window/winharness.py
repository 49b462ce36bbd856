"""Driving a real window under a private Xvfb: start the server and a program, find the window,
read screenshots, type and click with xdotool, and close the window the way a title bar does.

    with Xvfb() as x, App(x, [orbivane]) as app:
        win = app.window("Orbivane")
        shot = x.screenshot()
        assert shot.pixel(win.x + 5, win.y + 5) == (0, 10, 60)
        x.close_window(win)
        assert app.wait() == 0

Every wait has a timeout; the server and the program are ended on every way out of the `with`.
Tools needed: Xvfb, xdotool, ImageMagick's `import`, xrdb, and the xclose helper (XCLOSE in the
environment, set by CTest).
"""

import os
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass

# An unusual size, so that a server that answers with it is ours.
SCREEN_W, SCREEN_H = 1280, 1016


class HarnessError(AssertionError):
    pass


def wait_until(what, predicate, timeout=10.0, step=0.05):
    """Polls predicate until it gives something true, and returns that; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise HarnessError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


@dataclass
class Window:
    id: str
    x: int
    y: int
    width: int
    height: int
    title: str


class Screenshot:
    """The whole screen as RGB; pixel(x, y) gives an (r, g, b) tuple."""

    def __init__(self, ppm):
        magic, w, h, maxval, data = ppm.split(maxsplit=4)
        if magic != b"P6" or int(maxval) != 255:
            raise HarnessError("unexpected screenshot format")
        self.width, self.height, self.data = int(w), int(h), data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, x0, y0, x1, y1, colour):
        """How many pixels of the box [x0, x1) x [y0, y1) have exactly this colour."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.pixel(x, y) == colour)

    def differing(self, other, x0, y0, x1, y1, skip=lambda x, y: False):
        """How many pixels of the box differ from another screenshot's, leaving out skip(x, y)."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if not skip(x, y) and self.pixel(x, y) != other.pixel(x, y))

    def colours(self, x0, y0, x1, y1):
        """The set of colours in the box [x0, x1) x [y0, y1)."""
        return {self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)}


def _display_in_use(n):
    """True when display n has a lock file or answers on its (abstract or file) socket. Other
    sandboxes may share the abstract socket namespace but not /tmp, so both are asked."""
    if os.path.exists(f"/tmp/.X{n}-lock"):
        return True
    for address in (f"\0/tmp/.X11-unix/X{n}", f"/tmp/.X11-unix/X{n}"):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            try:
                s.connect(address)
                return True
            except OSError:
                pass
    return False


class Xvfb:
    """A private X server on a free display number, checked to answer with our screen size; dpi
    gives it that density (its size in millimetres follows), as a screen of high density has."""

    def __init__(self, width=SCREEN_W, height=SCREEN_H, dpi=None):
        self.size = (width, height)
        self.dpi = dpi
        self.proc = None
        self.display = None

    def __enter__(self):
        rng = random.Random()
        for _ in range(20):
            n = rng.randrange(100, 3000)
            if _display_in_use(n):
                continue
            self.display = f":{n}"
            self.proc = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp",
                 "-noreset"] + (["-dpi", str(self.dpi)] if self.dpi else []),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            end = time.monotonic() + 15
            while self.proc.poll() is None and time.monotonic() < end:
                r = subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env(), capture_output=True)
                if r.returncode == 0:
                    if r.stdout.split() == [str(self.size[0]).encode(), str(self.size[1]).encode()]:
                        return self
                    break  # someone else's server on that number
                time.sleep(0.05)
            self.__exit__(None, None, None)
        raise HarnessError("Xvfb did not start on any free display")

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return False

    def env(self):
        """The environment for programs on this display; the user's drawing scale is left out."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("ORBIVANE_SCALE", None)
        return env

    def merge_resources(self, text):
        """Adds X resources (lines of "name: value"), as a desktop does at login with xrdb."""
        r = subprocess.run(["xrdb", "-merge"], input=text.encode(), env=self.env(), capture_output=True, timeout=20)
        if r.returncode != 0:
            raise HarnessError("xrdb failed: " + r.stderr.decode(errors="replace").strip())

    def run(self, *args, check=True):
        """Runs a tool against this display and gives its standard output as text."""
        r = subprocess.run(args, env=self.env(), capture_output=True, timeout=20)
        if check and r.returncode != 0:
            raise HarnessError(f"{args[0]} failed: {r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode(errors="replace")

    def screenshot(self):
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                           capture_output=True, timeout=30)
        if r.returncode != 0:
            raise HarnessError("import failed: " + r.stderr.decode(errors="replace").strip())
        return Screenshot(r.stdout)

    # ---- input through XTEST --------------------------------------------------------------------
    def type_text(self, text):
        """Types slower than the frame rate: the game takes one typed character per frame, and a
        character still queued when Enter is seen would land in the next prompt."""
        self.run("xdotool", "type", "--delay", "100", text)
        time.sleep(0.3)

    def hold_key(self, key, seconds=0.3):
        """Holds a key for some frames, as a hand does (a quick tap counts too: test_quick_input.py)."""
        self.key_down(key)
        time.sleep(seconds)
        self.key_up(key)

    def key_down(self, key):
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def move_mouse(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))

    def focus(self, win):
        """Points the mouse into the window and gives it the keyboard (no window manager here)."""
        self.move_mouse(win.x + win.width // 2, win.y + win.height // 2)
        self.run("xdotool", "windowfocus", "--sync", win.id, check=False)

    def close_window(self, win):
        """Sends WM_DELETE_WINDOW, as a title bar's close button does."""
        self.run(os.environ.get("XCLOSE", "xclose"), win.id)


class App:
    """A program running on the display; ended (SIGKILL) on leaving the `with` if still running.
    It gets empty data and configuration folders of its own (XDG_DATA_HOME, XDG_CONFIG_HOME), so
    the game's records and settings of the user are neither read nor written, and SDL's silent
    audio driver (unless env names one), so a test plays the same, and quietly, on a machine with
    or without sound."""

    def __init__(self, x, argv, env=None):
        self.x, self.argv = x, argv
        self.env = dict(env if env is not None else x.env())
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        self.proc = None
        self.datahome = None

    def __enter__(self):
        self.datahome = tempfile.mkdtemp(prefix="orbivane-data-")
        self.env["XDG_DATA_HOME"] = self.datahome
        self.env.setdefault("XDG_CONFIG_HOME", os.path.join(self.datahome, "config"))
        self.proc = subprocess.Popen(self.argv, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()
        shutil.rmtree(self.datahome, ignore_errors=True)
        return False

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=10):
        """Waits for the program to end and gives its exit status."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{self.argv[0]} still running after {timeout} s")

    def stderr(self):
        return self.proc.stderr.read().decode(errors="replace") if self.proc.poll() is not None else ""

    def window(self, name, timeout=20):
        """The first visible window of this exact title, once it is mapped."""
        def find():
            if not self.running():
                raise HarnessError(f"{self.argv[0]} ended with status {self.proc.returncode} before its window "
                                   f"appeared: {self.stderr().strip()}")
            ids = self.x.run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).split()
            return ids[0] if ids else None

        wid = wait_until(f"a window named {name}", find, timeout)
        geo = dict(line.split("=", 1) for line in
                   self.x.run("xdotool", "getwindowgeometry", "--shell", wid).split() if "=" in line)
        title = self.x.run("xdotool", "getwindowname", wid).rstrip("\n")
        return Window(wid, int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]), int(geo["HEIGHT"]), title)


def wait_for_pixels(x, what, check, timeout=10):
    """Takes screenshots until check(shot) is true; gives the last one."""
    box = {}

    def look():
        box["shot"] = x.screenshot()
        return check(box["shot"])

    wait_until(what, look, timeout, step=0.1)
    return box["shot"]
