"""How fast PIGMENTO.COM's intro slides in DOSBox, at CPU speeds from a 386
class up: scan lines per second of the slide, beside the 70 lines/s that the
text mode's 70 Hz frames give at one line a frame.

  dos_intro_bench.py [--cycles 3000,20000,max] [--runs N]

Each run starts the interactive mode on a private virtual display and takes
DOSBox screenshots (Ctrl-F5, which DOSBox keeps to itself) while the title
page slides away. A shot's display start is where its top rows are found in
the main screen as the last shot shows it (the chart area, columns 1-64,
does not change during the slide); the speed is the slope of the display
start over the shots' wall-clock times. DOSBox keeps its emulated time in
step with the wall clock. Exit status 77 (skipped) where DOSBox, Xvfb or
xdotool is missing.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "dos"))

import dosbox  # noqa: E402
import xdisplay  # noqa: E402
from dosbox_window import type_keys, wait_for, when_running, window_of  # noqa: E402
from png_image import read_png  # noqa: E402

ANCHOR = 70.0          # lines per second: one scan line per 70 Hz frame
SLIDE_LINES = 400      # display start 400 down to 0
CHART_PIXELS = 64 * 8  # columns 1-64: the chart, unchanged during the slide
SHOT_GAP = 0.25        # seconds between screenshots
MIN_ROWS = 16          # scan lines of the main screen a shot needs to be placed


def shoot_slide(cycles, seconds):
    """Screenshots of one run's slide: [(wall-clock time, png path)]."""
    shots = []
    captures = Path(tempfile.mkdtemp(prefix="intro-captures-", dir=os.environ.get("PIGMENTO_DOS_WORK")))

    def drive(process):
        window = window_of(process)
        when_running(window)
        begin = time.monotonic()
        while time.monotonic() - begin < seconds:
            sent = time.monotonic()
            type_keys(window, ["ctrl+F5"], delay=0)
            expected = len(shots) + 1
            wait_for(lambda: len(list(captures.glob("*.png"))) >= expected, "DOSBox's screenshot", 20)
            shots.append(sent)
            time.sleep(max(0.0, SHOT_GAP - (time.monotonic() - sent)))
        type_keys(window, ["Escape"])

    dosbox.run_dos(["PIGMENTO"], programs=("PIGMENTO_COM",), timeout=int(seconds) + 60, keep_going=drive,
                   conf_extra=f"[cpu]\ncycles={cycles}\n[dosbox]\ncaptures={captures}\n",
                   env_extra={"SDL_VIDEODRIVER": "x11"})
    files = sorted(captures.glob("*.png"))
    return list(zip(shots, files)), captures


def row_keys(image):
    """One hashable key per scan line of the chart area."""
    scale = image.height // SLIDE_LINES
    return [hash(tuple(image.rows[y * scale][:CHART_PIXELS])) for y in range(SLIDE_LINES)], scale


def display_start(shot, reference):
    """The start s at which the shot's top rows are the reference's rows
    s..399, or None when too little of the main screen shows to tell (the
    first and last moments of the slide). Blinking cells may be in the other
    phase: the best s must match most rows, not all."""
    best, best_score = None, 0.0
    for s in range(SLIDE_LINES - MIN_ROWS):
        visible = SLIDE_LINES - s
        score = sum(a == b for a, b in zip(shot[:visible], reference[s:])) / visible
        if score > best_score:
            best, best_score = s, score
    return best if best_score >= 0.75 else None


def slope(points):
    n = len(points)
    mt = sum(t for t, _ in points) / n
    ms = sum(s for _, s in points) / n
    return sum((t - mt) * (s - ms) for t, s in points) / sum((t - mt) ** 2 for t, _ in points)


def measure(cycles, seconds):
    shots, captures = shoot_slide(cycles, seconds)
    try:
        if len(shots) < 3:
            raise RuntimeError(f"cycles={cycles}: {len(shots)} screenshots")
        reference, _ = row_keys(read_png(shots[-1][1]))
        starts = [(t, display_start(row_keys(read_png(path))[0], reference)) for t, path in shots]
    finally:
        if not os.environ.get("PIGMENTO_DOS_KEEP"):
            shutil.rmtree(captures, True)
    if starts[-1][1] != 0 or starts[-2][1] != 0:
        raise RuntimeError(f"cycles={cycles}: the slide had not ended when the shots stopped: {starts}")
    moving = [(t, s) for t, s in starts if s]
    if len(moving) < 3:
        raise RuntimeError(f"cycles={cycles}: {len(moving)} shots during the slide: {starts}")
    return -slope(moving), len(moving)


def program_missing():
    if shutil.which("dosbox") is None:
        return "dosbox is not installed (tools/install-deps installs it)"
    path = os.environ.get("PIGMENTO_COM")
    if not path or not Path(path).is_file():
        return f"PIGMENTO_COM ({path}) is not built"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cycles", default="3000,20000,max")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=None,
                        help="screenshot time per run (default: long enough for 30 lines/s)")
    args = parser.parse_args()
    reason = program_missing() or xdisplay.missing_tools("xdotool")
    if reason:
        print(f"dos_intro_bench skipped: {reason}")
        raise SystemExit(dosbox.SKIP_CODE)
    print(f"{'cycles':>8} {'run':>4} {'lines/s':>9} {'shots':>6} {'x 70 Hz':>8}")
    with xdisplay.private_display():
        for cycles in args.cycles.split(","):
            # Start-up at 3000 cycles (the title page's noise) takes seconds.
            seconds = args.seconds or (SLIDE_LINES / 30 + (8 if cycles != "max" else 2))
            for run in range(1, args.runs + 1):
                speed, count = measure(cycles, seconds)
                print(f"{cycles:>8} {run:>4} {speed:9.1f} {count:6d} {speed / ANCHOR:8.2f}", flush=True)


if __name__ == "__main__":
    main()
