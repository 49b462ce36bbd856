#!/usr/bin/env python3
"""Start-up cost of the game against a minimal SDL2 + OpenGL program, under a private Xvfb.

    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBIVANE_BENCH=ON
    cmake --build build-bench -j2 --target orbivane minimal_sdl first_frame_probe
    python3 bench/platform/startup.py build-bench [--runs 15]

For each program and run: the time from just before the process is started to its first presented
frame, and its peak resident memory up to that frame. The first frame is caught by
first_frame_probe (LD_PRELOAD), which wraps SDL_GL_SwapWindow, notes the time and ends the process,
so neither program needs a switch of its own. Runs alternate between the programs; medians are
compared. The targets are ratios (game / minimal) of at most 1.3 for both figures. A third row,
minimal_sdl --draw, draws one triangle as well: on a software GL driver (llvmpipe under Xvfb) the
first draw compiles the whole pipeline, which costs time and memory in any program that draws.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "window"))
from winharness import Xvfb  # noqa: E402


def measure(x, argv, probe):
    """One run: (milliseconds to the first frame, peak memory in KiB)."""
    with tempfile.NamedTemporaryFile("r", suffix=".ns") as stamp:
        env = x.env()
        env["LD_PRELOAD"] = probe
        env["FIRST_FRAME_FILE"] = stamp.name
        start = time.monotonic_ns()  # CLOCK_MONOTONIC, the probe's clock
        proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        err = proc.stderr.read().decode(errors="replace").strip()
        proc.stderr.close()
        text = stamp.read().strip()
        if proc.returncode != 0 or not text:
            raise SystemExit(f"{argv[0]} presented no frame (status {proc.returncode}): {err}")
        return (int(text) - start) / 1e6, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", help="the CMake build folder (built with -DORBIVANE_BENCH=ON)")
    ap.add_argument("--runs", type=int, default=15)
    args = ap.parse_args()
    minimal = os.path.join(args.build, "bench", "platform", "minimal_sdl")
    programs = {
        "orbivane": [os.path.join(args.build, "game", "orbivane")],
        "minimal_sdl": [minimal],
        "minimal_draw": [minimal, "--draw"],  # for comparison: the first draw's pipeline compile
    }
    probe = os.path.abspath(os.path.join(args.build, "bench", "platform", "libfirst_frame_probe.so"))
    for path in [programs["orbivane"][0], minimal, probe]:
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build the targets orbivane, minimal_sdl, first_frame_probe")

    results = {name: ([], []) for name in programs}
    with Xvfb() as x:
        for name, argv in programs.items():  # one unmeasured run each warms the file cache
            measure(x, argv, probe)
        for _ in range(args.runs):
            for name, argv in programs.items():
                ms, kib = measure(x, argv, probe)
                results[name][0].append(ms)
                results[name][1].append(kib)

    print(f"{'program':<12} {'first frame ms (median, min, max)':>36} {'peak memory KiB (median)':>26}")
    medians = {}
    for name, (times, mems) in results.items():
        medians[name] = (statistics.median(times), statistics.median(mems))
        print(f"{name:<12} {medians[name][0]:>14.1f} {min(times):>10.1f} {max(times):>10.1f} {medians[name][1]:>26.0f}")
    t_ratio = medians["orbivane"][0] / medians["minimal_sdl"][0]
    m_ratio = medians["orbivane"][1] / medians["minimal_sdl"][1]
    print(f"ratio orbivane / minimal_sdl: time {t_ratio:.2f}, memory {m_ratio:.2f} (target <= 1.3 each)")
    print(f"ratio orbivane / minimal_draw: time {medians['orbivane'][0] / medians['minimal_draw'][0]:.2f}, "
          f"memory {medians['orbivane'][1] / medians['minimal_draw'][1]:.2f}")
    return 0 if t_ratio <= 1.3 and m_ratio <= 1.3 else 1


if __name__ == "__main__":
    sys.exit(main())
