"""PIGMENTO.COM with DOSBox's own mouse driver (INT 33h), on a virtual X
display: DOSBox captures the mouse in its window, xdotool moves it by
relative motion and presses its buttons, as a hand on a mouse would. What a
click does must be what the same click does on the emulated PC; where the
pointer is and what the screen shows come from DOSBox's screenshots.

DOSBox scales host motion to driver units by a ratio of its own, so the
pointer is steered: move, look where it is, move again.
"""
import atexit
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import dosbox
import xdisplay
from cases import DEFAULT_PALETTE, RESET, TEST, Start
from dosbox_window import take_screenshot, type_keys, wait_for, when_running, window_of, xdotool
from png_image import read_png
from test_interactive import assert_ends_as_emulated, run_headless

CHART_COLUMNS = 64
ROWS = 50
START_POINTER = (30, 37)   # where the main screen places the pointer: driver (232, 288)
UNITS_PER_PIXEL = (1.07, 0.58)  # DOSBox's motion scale here, about; the steering corrects it


def cell_of(column, row):
    return ((column - 1) * 8 + 4, (row - 1) * 8 + 4)  # driver units at the cell's middle


def highlight_block(foreground, background):
    """The chart cells of one colour pair: 4 columns by 3 rows."""
    return {(4 * foreground + c, 3 * background + r) for c in range(1, 5) for r in range(1, 4)}


class Screen:
    """A DOSBox screenshot of the 80 x 50 text screen (8 x 8 pixels a cell)."""

    def __init__(self, path):
        image = read_png(path)
        if (image.width, image.height) != (640, 400):
            raise AssertionError(f"{path}: {image.width} x {image.height}, not the 80 x 50 text screen")
        self.image = image

    def cell(self, column, row):
        x, y = (column - 1) * 8, (row - 1) * 8
        return tuple(tuple(self.image.rows[y + k][x:x + 8]) for k in range(8))

    def colours(self, column, row):
        return {p for line in self.cell(column, row) for p in line}


class Desk:
    """DOSBox's window, its mouse captured, and its screenshots."""

    def __init__(self, process, captures: Path):
        self.captures = captures
        self.window = window_of(process)
        when_running(self.window)
        self.pointer = START_POINTER
        self.units = cell_of(*START_POINTER)
        self.selection = (7, 0)  # light grey on black: the cell at row 1, column 1 after CLS

    def keys(self, *keys):
        type_keys(self.window, keys)

    def capture_mouse(self):
        self.keys("ctrl+F10")  # DOSBox's own key: the window takes the mouse, no click reaches DOS

    def shot(self) -> Screen:
        return Screen(take_screenshot(self.captures))

    def _find_pointer(self, before: Screen, after: Screen):
        """The cell the pointer went to: the one cell of the chart side that
        changed, not counting where it was and the blinking highlight."""
        blinking = highlight_block(*self.selection)
        changed = [(c, r) for r in range(1, ROWS + 1) for c in range(1, CHART_COLUMNS + 1)
                   if (c, r) != self.pointer and (c, r) not in blinking and before.cell(c, r) != after.cell(c, r)]
        if len(changed) > 1:
            raise AssertionError(f"more than the pointer changed on the screen: {len(changed)} cells, {changed[:8]}...")
        return changed[0] if changed else self.pointer

    def settle(self, tries=40):
        """Waits for the main screen to stand still (the intro has ended)."""
        before = self.shot()
        blinking = highlight_block(*self.selection)
        for _ in range(tries):
            after = self.shot()
            if all(before.cell(c, r) == after.cell(c, r) for r in range(1, ROWS + 1)
                   for c in range(1, CHART_COLUMNS + 1) if (c, r) not in blinking):
                return
            before = after
        raise AssertionError("the main screen never stood still")

    def point_at(self, column, row, tries=10):
        """Steers the pointer onto a cell of columns 1-64."""
        target = cell_of(column, row)
        before = self.shot()
        for _ in range(tries):
            if self.pointer == (column, row):
                return
            dx = round((target[0] - self.units[0]) / UNITS_PER_PIXEL[0])
            dy = round((target[1] - self.units[1]) / UNITS_PER_PIXEL[1])
            xdotool("mousemove_relative", "--", str(dx), str(dy))
            self.units = (self.units[0] + dx * UNITS_PER_PIXEL[0], self.units[1] + dy * UNITS_PER_PIXEL[1])
            after = self.shot()
            found = self._find_pointer(before, after)
            if found != (int(self.units[0]) // 8 + 1, int(self.units[1]) // 8 + 1):
                self.units = cell_of(*found)  # what the screen says beats the estimate
            self.pointer, before = found, after
        raise AssertionError(f"the pointer did not reach column {column}, row {row} (it is at {self.pointer})")

    def press_until(self, button, done, what):
        """Holds a button down until `done()` says its effect is there: a
        press as short as DOSBox's event handling under load may make it
        would be over before the program's next poll."""
        number = {"left": "1", "right": "3"}[button]  # xdotool's buttons
        xdotool("mousedown", number)
        try:
            wait_for(done, what, 60)
        finally:
            xdotool("mouseup", number)

    def press_until_changed(self, button, cells, what):
        """Holds a button until one of `cells` shows something else."""
        before = self.shot()
        self.press_until(button, lambda: any(self.shot().cell(*c) != before.cell(*c) for c in cells), what)

    def press_until_ended(self, button, program="PIGMENTO"):
        def ended():
            found = subprocess.run(["xdotool", "getwindowname", self.window], capture_output=True, text=True)
            return found.returncode != 0 or program not in found.stdout
        self.press_until(button, ended, f"{program} to end")


def run_with_mouse(session, timeout=90):
    """Runs PIGMENTO.COM (standard output to O.TXT, then PROBE.COM into
    S.TXT) while `session(desk)` works the window."""
    work = Path(os.environ.get("PIGMENTO_DOS_WORK") or "/tmp")
    captures = Path(tempfile.mkdtemp(prefix="mouse-captures-", dir=work))
    if not os.environ.get("PIGMENTO_DOS_KEEP"):
        atexit.register(shutil.rmtree, captures, True)
    found = {}

    def drive(process):
        desk = Desk(process, captures)
        found.update(session(desk) or {})

    run = dosbox.run_dos(["CLS", Start().probe_set(), "PIGMENTO >O.TXT", "PROBE S.TXT"], timeout=timeout,
                         keep_going=drive, conf_extra=f"[dosbox]\ncaptures={captures}\n",
                         env_extra={"SDL_VIDEODRIVER": "x11"})
    run.found = found
    return run


def headless(script):
    """The emulated PC's report for the same session (None without the Linux build)."""
    work = Path(tempfile.mkdtemp(prefix="mouse-headless-", dir=os.environ.get("PIGMENTO_DOS_WORK")))
    if not os.environ.get("PIGMENTO_DOS_KEEP"):
        atexit.register(shutil.rmtree, work, True)
    return run_headless(Start(), script, work / "c")


class MouseTest(unittest.TestCase):
    def same_as_emulated(self, run, script):
        report = headless(script)
        if report is None:
            return
        assert_ends_as_emulated(self, run, report)

    def test_click_on_a_chart_cell_selects_it_with_the_pointer_hidden_while_it_is_redrawn(self):
        # Column 10, row 10 is on the top edge of the frame of green (2) on
        # cyan (3). The click moves the highlight, the blinking of the
        # pair's frame, under the pointer. The driver saves the cell it draws the
        # pointer on and puts that copy back when the pointer leaves: a
        # redraw with the pointer showing would leave the clicked cell as it
        # was before the click, not blinking with the rest of its pair.
        def session(desk):
            desk.keys("x")  # ends the intro; means nothing to the chart
            desk.settle()
            desk.capture_mouse()
            desk.point_at(10, 10)
            # The status line names the new background.
            desk.press_until_changed("left", [(c, 26) for c in range(15, 25)], "the chart click to be seen")
            desk.selection = (2, 3)
            desk.point_at(60, 45)  # off the chart, on blanks of the help panel
            phases = []
            for _ in range(12):
                screen = desk.shot()
                phases.append((len(screen.colours(10, 10)), len(screen.colours(11, 10))))
                time.sleep(0.12)
            desk.keys("Return")
            return {"phases": phases}

        run = run_with_mouse(session)
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.file("O.TXT"), TEST + RESET + b"\x1b[46;32m", "green on cyan accepted")
        phases = run.found["phases"]
        for clicked, beside in phases:
            self.assertEqual(clicked, beside, f"the clicked cell blinks apart from its frame: {phases}")
        self.assertIn((1, 1), phases, f"no screenshot caught the frame blinked off: {phases}")
        self.same_as_emulated(run, ["x", ("click", "left", 10, 10), "Return"])

    def test_right_button_steps_up_and_a_click_on_a_key_name_accepts_with_blink(self):
        # Row 29, column 22 is the modify key of palette register 1: the
        # left button gives W (a step down), the right one Ctrl-W (a step
        # up), once a pass while it is held. The help panel's "Ctrl-Home"
        # (row 33, columns 30-40) accepts with blink, as the keys do.
        def session(desk):
            desk.keys("x")
            desk.settle()
            desk.capture_mouse()
            desk.point_at(22, 29)
            # The palette table shows register 1's value above the key.
            desk.press_until_changed("right", [(c, 28) for c in range(21, 24)], "a step of register 1")
            desk.point_at(35, 33)
            desk.press_until_ended("left")

        run = run_with_mouse(session)
        self.assertFalse(run.timed_out, "DOSBox hung")
        palette = run.probe("S.TXT")["palette"]
        steps = palette[1] - DEFAULT_PALETTE[1]
        self.assertGreaterEqual(steps, 1, f"register 1 went down or stayed: {palette}")
        self.assertEqual(palette[:1] + palette[2:], DEFAULT_PALETTE[:1] + DEFAULT_PALETTE[2:])
        self.assertEqual(run.file("O.TXT"), TEST + RESET + b"\x1b[40;37;5m", "accepted with blink")
        # The emulated PC, with the button held for as many passes.
        self.same_as_emulated(run, ["x", ("hold", "right", 22, 29, steps), ("click", "left", 35, 33)])


if __name__ == "__main__":
    reason = dosbox.dosbox_missing() or xdisplay.missing_tools("xdotool")
    if reason:
        print(reason)
        raise SystemExit(dosbox.SKIP_CODE)
    with xdisplay.private_display():
        passed = unittest.main(exit=False).result.wasSuccessful()
    raise SystemExit(0 if passed else 1)
