#!/usr/bin/env python3
"""notepad at the end of a 2.8 MB file in a real window, against a bare SDL window, under Xvfb.

    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBIVANE_BENCH=ON
    cmake --build build-bench -j2 --target bench_notepad minimal_sdl frame_count_probe
    python3 bench/widgets/notepad_window.py build-bench [--seconds 10] [--rounds 3]

notepad (built from examples/notepad in the tree) opens 2.8 MB of hard-wrapped prose, is given
Ctrl+End, and is then left alone, its cursor at the end; minimal_sdl --loop clears and presents a
frame every 30 ms and does nothing else. For each, over a span of seconds: frames presented per
second, counted by frame_count_probe (LD_PRELOAD, which wraps SDL_GL_SwapWindow), and the CPU share
of a core the process used (all its threads, llvmpipe's among them: user and system time from
/proc). The programs take turns, one on the display at a time and started afresh for each span;
medians are compared. The targets for notepad are at least 33 frames per second at no more than
15 % of a core. GL is Mesa's software driver (llvmpipe), as under any Xvfb.
"""

import argparse
import os
import statistics
import struct
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "window"))
from winharness import App, Xvfb, wait_until  # noqa: E402

WORDS = ["the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "again", "and", "again.",
         "Orbits", "vane", "slowly", "past", "worlds"]


def prose(size):
    """About size bytes of prose in lines of at most 72 characters (as the open benchmark writes)."""
    lines, line, total, i = [], "", 0, 0
    while total < size:
        w = WORDS[(i * 7 + i // 13) % 17]
        if len(line) + len(w) + 1 > 72:
            lines.append(line)
            total += len(line) + 1
            line = ""
        line += (" " if line else "") + w
        i += 1
    return "".join(l + "\n" for l in lines)


def cpu_seconds(pid):
    """User and system time of the whole process so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def frames(path):
    with open(path, "rb") as f:
        data = f.read(8)
    return struct.unpack("<Q", data)[0] if len(data) == 8 else 0


class Measured:
    """A program on the display with the frame counter preloaded; span() measures it as it runs."""

    def __init__(self, x, argv, probe, title, keys=()):
        self.counter = tempfile.NamedTemporaryFile(suffix=".frames")
        self.counter.write(b"\0" * 8)
        self.counter.flush()
        env = x.env()
        env["LD_PRELOAD"] = probe
        env["FRAME_COUNT_FILE"] = self.counter.name
        self.x, self.title, self.keys = x, title, keys
        self.app = App(x, argv, env)

    def __enter__(self):
        self.app.__enter__()
        win = self.app.window(self.title, timeout=60)
        self.x.focus(win)
        for key in self.keys:
            self.x.run("xdotool", "key", "--window", win.id, key)
        wait_until("frames being presented", lambda: frames(self.counter.name) > 10, timeout=60)
        time.sleep(1.0)  # the keys taken and the first frames after them drawn
        return self

    def __exit__(self, *exc):
        self.app.__exit__(*exc)
        self.counter.close()
        return False

    def span(self, seconds):
        """(frames per second, per cent of a core) over the next span of seconds."""
        pid = self.app.proc.pid
        f0, c0, t0 = frames(self.counter.name), cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        f1, c1, t1 = frames(self.counter.name), cpu_seconds(pid), time.monotonic()
        if not self.app.running():
            raise SystemExit(f"{self.app.argv[0]} ended while measured: {self.app.stderr().strip()}")
        return (f1 - f0) / (t1 - t0), 100.0 * (c1 - c0) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", help="the CMake build folder (built with -DORBIVANE_BENCH=ON)")
    ap.add_argument("--seconds", type=float, default=10.0, help="length of one measured span")
    ap.add_argument("--rounds", type=int, default=3, help="spans of each program, alternating")
    ap.add_argument("--size", type=int, default=2_800_000, help="bytes of prose in the file")
    args = ap.parse_args()
    notepad = os.path.join(args.build, "bench", "widgets", "bench_notepad")
    minimal = os.path.join(args.build, "bench", "platform", "minimal_sdl")
    probe = os.path.abspath(os.path.join(args.build, "bench", "platform", "libframe_count_probe.so"))
    for path in [notepad, minimal, probe]:
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build the targets bench_notepad, minimal_sdl, frame_count_probe")

    with tempfile.TemporaryDirectory(prefix="orbivane-notepad-bench-") as folder:
        text = os.path.join(folder, "prose.txt")
        with open(text, "w") as f:
            f.write(prose(args.size))
        size_mb = os.path.getsize(text) / 1e6
        results = {"notepad": [], "minimal_sdl": []}
        with Xvfb() as x:
            for _ in range(args.rounds):  # one program on the display at a time
                with Measured(x, [notepad, text], probe, "prose.txt - notepad", keys=["ctrl+End"]) as pad:
                    results["notepad"].append(pad.span(args.seconds))
                with Measured(x, [minimal, "--loop"], probe, "minimal") as bare:
                    results["minimal_sdl"].append(bare.span(args.seconds))

    print(f"{size_mb:.1f} MB file, cursor at the end; {args.rounds} spans of {args.seconds:g} s each")
    print(f"{'program':<12} {'frames/s (median, min, max)':>30} {'% of a core (median, min, max)':>34}")
    medians = {}
    for name, spans in results.items():
        fps, cpu = [s[0] for s in spans], [s[1] for s in spans]
        medians[name] = (statistics.median(fps), statistics.median(cpu))
        print(f"{name:<12} {medians[name][0]:>12.1f} {min(fps):>8.1f} {max(fps):>8.1f}"
              f" {medians[name][1]:>16.1f} {min(cpu):>8.1f} {max(cpu):>8.1f}")
    fps, cpu = medians["notepad"]
    print(f"notepad: {fps:.1f} frames/s (target at least 33), {cpu:.1f} % of a core (target at most 15)")
    return 0 if fps >= 33 and cpu <= 15 else 1


if __name__ == "__main__":
    sys.exit(main())
