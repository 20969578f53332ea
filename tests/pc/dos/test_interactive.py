"""PIGMENTO.COM's interactive mode in DOSBox, on a virtual X display (Xvfb):
keys go to DOSBox's window through xdotool, results come back through
PROBE.COM and the redirected standard output.

  test_interactive.py [-v]                  the tests
  test_interactive.py --screenshot FILE.png  a picture of the main screen

DOSBox's window goes to a private Xvfb server (xdisplay.py), never to a
real display.
"""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import dosbox
import xdisplay
from dosbox_window import take_screenshot, type_keys, wait_for, when_running, window_of, xdotool
from png_image import read_png
from cases import DEFAULT_PALETTE, RESET, TEST, Start

REVERSED = list(reversed(DEFAULT_PALETTE))


def stack_area():
    """PIGMENTO.COM's stack as "bottom,top", from the symbols of its ELF image."""
    elf = os.environ.get("PIGMENTO_ELF")
    if not elf or not Path(elf).is_file() or shutil.which("nm") is None:
        return None
    symbols = {}
    for line in subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        if len(words) == 3:
            symbols[words[2]] = int(words[0], 16)
    return f"{symbols['__stack_bottom']},{symbols['__stack_top']}"


def run_interactive(start: Start, keys, timeout=60, capture=None, files_after=None):
    """Runs PIGMENTO.COM without parameters, standard output redirected to
    O.TXT, then PROBE.COM into S.TXT (and the stack's depth into ST.TXT),
    typing `keys` once its screen is up; `files_after`: {key index: a file
    name} for the keys after it to wait until the program has written that
    file on drive C:."""
    def drive(process):
        window = window_of(process)
        when_running(window)
        xdotool("windowfocus", "--sync", window)
        # The program's own 80 x 50 screen (8 x 8 cells), not DOS's 80 x 25.
        wait_for(lambda: read_png(take_screenshot(captures)).width == 640, "PIGMENTO's screen")
        for index, key in enumerate(keys):
            type_keys(window, [key])
            if index in (files_after or {}):
                name = files_after[index]
                wait_for(lambda: any(drives.glob(f"*/{name}")), f"{name} on drive C:")
        if capture:
            time.sleep(capture)  # the picture for the documentation, once the intro is over
            take_screenshot(captures)
            type_keys(window, ["Escape"])

    work = Path(os.environ.get("PIGMENTO_DOS_WORK") or "/tmp")
    captures = Path(os.path.join(work, f"captures-{os.getpid()}-{time.monotonic_ns()}"))
    captures.mkdir(parents=True)
    drives = Path(tempfile.mkdtemp(prefix="interactive-", dir=work))
    if not os.environ.get("PIGMENTO_DOS_KEEP"):
        atexit.register(shutil.rmtree, captures, True)
        atexit.register(shutil.rmtree, drives, True)
    stack = stack_area()
    lines = ["CLS", start.probe_set(), "PIGMENTO >O.TXT", *([f"PROBE STACK ST.TXT {stack}"] if stack else []),
             "PROBE S.TXT /S"]
    run = dosbox.run_dos(lines, timeout=timeout, keep_going=drive, workdir=drives,
                         conf_extra=f"[dosbox]\ncaptures={captures}\n",
                         env_extra={"SDL_VIDEODRIVER": "x11"})
    run.captures = sorted(captures.glob("*.png"))
    return run


# xdotool's key names and the headless host's, for the same keystrokes.
HEADLESS_KEYS = {"Right": "Right", "Left": "Left", "Up": "Up", "Down": "Down", "Prior": "PgUp", "Next": "PgDn",
                 "Return": "Enter", "Escape": "Esc"}


def headless_key(key):
    if key in HEADLESS_KEYS:
        return HEADLESS_KEYS[key]
    if key.startswith(("ctrl+", "alt+")):
        modifier, letter = key.split("+")
        return f"{modifier.capitalize()}-{letter.upper()}"
    return key


def script_line(event):
    """A key by xdotool's name, or a mouse event as a tuple of the script's
    words: ("click", "left", 10, 11)."""
    if isinstance(event, tuple):
        return " ".join(str(word) for word in event)
    return f"key {headless_key(event)}"


def run_headless(start: Start, keys, disk: Path):
    """The same session on the emulated PC: the report and the files saved."""
    binary = os.environ.get("PIGMENTO_BINARY")
    if not binary or not Path(binary).is_file():
        return None
    disk.mkdir(parents=True)
    machine = dict(start.machine(), stdout="redirected", disk=str(disk), cursor=[1, 1])
    (disk.parent / (disk.name + ".json")).write_text(json.dumps(machine))
    script = "\n".join(script_line(k) for k in keys) + "\n"
    (disk.parent / (disk.name + ".keys")).write_text(script)
    report = disk.parent / (disk.name + ".report.json")
    subprocess.run(["timeout", "120", binary, "--headless", "--machine", str(disk.parent / (disk.name + ".json")),
                    "--input", str(disk.parent / (disk.name + ".keys")), "--report", str(report)],
                   check=False, capture_output=True)
    return json.loads(report.read_text())


def assert_ends_as_emulated(test, run, report):
    """The DOSBox session `run` ended as the emulated PC's `report` says: an
    orderly end, the same standard output, palette, border and blink. Returns
    the adapter state the probe read in DOSBox."""
    state = run.probe("S.TXT")
    test.assertEqual(report["end"], "exit")
    test.assertEqual(report["stdout"].encode("latin-1"), run.file("O.TXT"), "standard output")
    test.assertEqual(report["adapter"]["palette"], state["palette"], "palette registers")
    test.assertEqual(report["adapter"]["border"], state["border"][0], "overscan register")
    test.assertEqual(int(report["adapter"]["blink"]), state["blink"][0], "blink bit")
    return state


class InteractiveTest(unittest.TestCase):
    def compare_with_emulated(self, run, start, keys):
        """What DOSBox shows must be what the emulated PC shows."""
        work = Path(tempfile.mkdtemp(prefix="headless-", dir=os.environ.get("PIGMENTO_DOS_WORK")))
        if not os.environ.get("PIGMENTO_DOS_KEEP"):
            self.addCleanup(shutil.rmtree, work, True)
        disk = work / "c"
        report = run_headless(start, keys, disk)
        if report is None:
            return  # no Linux build to compare with
        state = assert_ends_as_emulated(self, run, report)
        self.assertEqual(int(report["adapter"]["palette_loading"]), state["loading"][0], "palette loading")
        self.assertEqual(report["adapter"]["rows"], state["rows"][0], "rows")
        for saved in disk.iterdir():
            self.assertEqual(saved.read_bytes(), run.file(saved.name), saved.name)

    def check_adapter(self, state, palette, border, blink):
        self.assertEqual(state["palette"], palette, "palette registers")
        self.assertEqual(state["border"], [border], "overscan register")
        self.assertEqual(state["blink"], [blink], "blink bit of the mode control register")
        self.assertEqual(state["loading"], [0], "default palette loading stays off")
        self.assertEqual(state["mode"], [3])
        self.assertEqual(state["rows"], [25], "back in the 25-row mode")

    def test_accept(self):
        # After CLS the start-up colours come from the cell at row 1, column
        # 1: light grey on black. Right and Down select dark grey on blue;
        # Ctrl-W steps register 1 up, PgUp the border; Enter accepts.
        keys = ["Right", "Down", "ctrl+w", "Prior", "Return"]
        run = run_interactive(Start(), keys)
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.file("O.TXT"), TEST + RESET + b"\x1b[44;30;1m", "standard output")
        state = run.probe("S.TXT")
        palette = list(DEFAULT_PALETTE)
        palette[1] = 2
        self.check_adapter(state, palette, border=1, blink=1)
        # The screen was cleared in the chosen background before the notice.
        self.assertEqual(state["screen_attributes"][-1], "17" * 80)
        self.compare_with_emulated(run, Start(), keys)

    def test_cancel_puts_back_the_start(self):
        # DOSBox's video BIOS keeps reporting blinking in its state
        # information after blinking was switched off (INT 10h AX=1003h), so
        # a start with bright backgrounds would come back as blinking there,
        # unlike on a VGA BIOS: this start keeps blinking on. Alt-B switches
        # it off in between.
        start = Start(palette=REVERSED, border=5, blink=1, loading=0)
        keys = ["Right", "ctrl+w", "Prior", "alt+b", "Escape"]
        run = run_interactive(start, keys)
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.file("O.TXT"), b"", "no escape sequence on cancel")
        state = run.probe("S.TXT")
        self.check_adapter(state, REVERSED, border=5, blink=1)
        self.assertEqual(state["screen_attributes"][-1], "07" * 80)
        self.compare_with_emulated(run, start, keys)

    def test_dialogues(self):
        # The save dialogue: Enter on the settings line, Ctrl-E empties the
        # proposed file name, S1 and Enter save S1.BAT (".BAT" added). Then
        # the border editor (12) and the palette editor, left with Esc at
        # register 0; Enter accepts light grey on black.
        keys = ["alt+s", "Return", "ctrl+e", "S", "1", "Return",
                "alt+r", "1", "2", "Return", "alt+p", "q", "Escape", "Return"]
        run = run_interactive(Start(), keys, files_after={5: "S1.BAT"})
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertTrue(run.has("S1.BAT"), "the save dialogue wrote no file")
        # The blink field: DOSBox's BIOS reports blinking (it does here).
        self.assertEqual(run.file("S1.BAT"),
                         b"Pigmento AH !1 R00 P000,001,002,003,004,005,020,007,056,057,058,059,060,061,062,063\r\n")
        self.assertEqual(run.file("O.TXT"), TEST + RESET + b"\x1b[40;37m")
        self.check_adapter(run.probe("S.TXT"), DEFAULT_PALETTE, border=12, blink=1)
        self.compare_with_emulated(run, Start(), keys)
        if run.has("ST.TXT"):
            # The deepest the stack went in this session; start-up zeroes it,
            # so what is still zero was never used.
            stack = run.probe("ST.TXT")
            used, size = stack["stack_used"][0], stack["stack_size"][0]
            print(f"stack: {used} of {size} bytes used", file=sys.stderr)
            self.assertLess(used, size * 3 // 4, "the stack is close to full")


def screenshot(path):
    # "X" means nothing to the chart (an error buzz, silent here): it ends
    # the intro and leaves the main screen as it was drawn.
    run = run_interactive(Start(), ["x"], capture=2.0)
    if not run.captures:
        raise SystemExit("DOSBox saved no screenshot")
    shutil.copy(run.captures[-1], path)
    print(f"{path}: {run.captures[-1].stat().st_size} bytes")


if __name__ == "__main__":
    reason = dosbox.dosbox_missing() or xdisplay.missing_tools("xdotool")
    if reason:
        print(reason)
        raise SystemExit(dosbox.SKIP_CODE)
    with xdisplay.private_display():
        if len(sys.argv) == 3 and sys.argv[1] == "--screenshot":
            screenshot(sys.argv[2])
            raise SystemExit(0)
        passed = unittest.main(exit=False).result.wasSuccessful()
    raise SystemExit(0 if passed else 1)
