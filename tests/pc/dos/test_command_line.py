"""PIGMENTO.COM's command-line mode end to end in DOSBox: standard output
redirected to a file, adapter state read back by PROBE.COM, saved files,
exit status and the screen."""
import unittest

import dosbox
from cases import CASES, DEFAULT_PALETTE, TEST, RESET, colour


def low_bits(palette):
    """What a VGA's 6-bit palette registers keep of the values."""
    return [v & 0x3F for v in palette]


def case_lines(index, case):
    return [
        "CLS",  # DOSBox's CLS sets the video mode: before the start state
        case.start.probe_set(),
        *case.before,
        f"PIGMENTO {case.args} >O{index}.TXT",
        *dosbox.errorlevel_lines(f"E{index}.TXT"),
        f"PROBE S{index}.TXT /S",
    ]


class CommandLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lines = []
        for index, case in enumerate(CASES):
            lines += case_lines(index, case)
        cls.dos = dosbox.run_dos(lines, timeout=120)

    def test_dosbox_ran_every_case(self):
        self.assertFalse(self.dos.timed_out, "DOSBox hung")
        self.assertTrue(self.dos.has(f"S{len(CASES) - 1}.TXT"), "the last case did not run")

    def test_cases(self):
        for index, case in enumerate(CASES):
            with self.subTest(case.name, args=case.args):
                state = self.dos.probe(f"S{index}.TXT")
                self.assertEqual(self.dos.file(f"O{index}.TXT"), case.stdout, "standard output")
                self.assertEqual(self.dos.status(f"E{index}.TXT"), case.status, "exit status")
                expected_palette = case.palette if case.palette is not None else case.start.palette
                self.assertEqual(low_bits(state["palette"]), low_bits(expected_palette), "palette registers")
                self.assertEqual(state["border"], [case.border if case.border is not None else case.start.border],
                                 "overscan register")
                self.assertEqual(state["blink"], [case.blink if case.blink is not None else case.start.blink],
                                 "blink bit of the mode control register")
                self.assertEqual(state["loading"], [case.loading], "default palette loading")
                self.assertEqual(state["mode"], [3])
                for name, content in case.files.items():
                    self.assertTrue(self.dos.has(name), f"{name} not saved")
                    self.assertEqual(self.dos.file(name), content, name)
                screen = "\n".join(state["screen"])
                if case.screen:
                    self.assertIn(case.screen, screen)
                else:
                    self.assertNotIn("Invalid Parameter", screen)
                    self.assertNotIn("Runtime error", screen)


class ConsoleTest(unittest.TestCase):
    """Standard output on DOSBox's console, whose ANSI support takes the
    colour sequences: the test text moves the cursor back, and the shell
    writes on in the colours handed over."""

    def test_colours_reach_the_console(self):
        run = dosbox.run_dos(["CLS", "PIGMENTO BO", "ECHO YELLOW ON BLUE", "PROBE S.TXT /S",
                              "PIGMENTO HAB", "ECHO BLINKING BLACK ON GREY", "PROBE T.TXT /S"])
        self.assertFalse(run.timed_out, "DOSBox hung")
        for name, text, attribute in [("S.TXT", "YELLOW ON BLUE", "1E"),
                                      ("T.TXT", "BLINKING BLACK ON GREY", "F0")]:
            state = run.probe(name)
            rows = [i for i, row in enumerate(state["screen"]) if row.startswith(text)]
            self.assertEqual(len(rows), 1, f"{text!r} not shown once")
            attributes = state["screen_attributes"][rows[0]]
            self.assertEqual(attributes[:2 * len(text)], attribute * len(text), text)
            # Nothing of the test text or the sequences shows on the screen.
            self.assertNotIn("[1D", "\n".join(state["screen"]))
            self.assertNotIn("\x1b", "".join(state["screen"]))


if __name__ == "__main__":
    dosbox.main()
