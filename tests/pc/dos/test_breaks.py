"""PIGMENTO.COM's chart in DOSBox with a Ctrl-C waiting at the colour
hand-off and with a save to drive A:, keys given through the keyboard
BIOS's buffer (PROBE KEYS).

What DOSBox 0.74 does there, measured: its DOS senses no Ctrl-C during
string output (AH=09h) and never calls INT 24h (drive A: not mounted
answers "path not found"), so neither ends the program there. The
emulated PC models what MS-DOS does instead (tests/scenario/
dos_breaks_test.cpp, tests/pc/emu/dos_handlers_test.cpp); here the program,
with its handlers installed, must end as it always did."""
import unittest

import dosbox
from cases import RESET, TEST

ENTER, CTRL_C, ESC, CTRL_E = "1C0D", "2E03", "011B", "1205"
ALT_S = "1F00"
# "A:\X" typed into the file-name field.
A_X = ["1E41", "273A", "2B5C", "2D58"]


def session(keys):
    return dosbox.run_dos(["CLS", "PROBE KEYS " + ",".join(keys), "PIGMENTO >O.TXT",
                           *dosbox.errorlevel_lines("E.TXT"), "PROBE S.TXT"])


class BreakTest(unittest.TestCase):
    def check_orderly_end(self, run):
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.status("E.TXT"), 0)
        state = run.probe("S.TXT")
        self.assertEqual(state["rows"], [25], "the start-up mode back")
        self.assertEqual(state["mode"], [3])
        self.assertEqual(state["dos_break"], [0], "DOS's BREAK as found")
        return state

    def test_a_ctrl_c_waiting_at_the_hand_off(self):
        # Enter accepts during the intro; the Ctrl-C behind it is first in
        # the buffer when the hand-off writes through DOS.
        run = session([ENTER, CTRL_C])
        self.check_orderly_end(run)
        self.assertEqual(run.file("O.TXT"), TEST + RESET + b"\x1b[40;37m")

    def test_a_save_to_drive_a(self):
        run = session([ALT_S, ENTER, CTRL_E, *A_X, ENTER, ESC, ESC])
        self.check_orderly_end(run)
        self.assertEqual(run.file("O.TXT"), b"", "cancelled")
        self.assertFalse(run.has("X.BAT"))


if __name__ == "__main__":
    dosbox.main()
