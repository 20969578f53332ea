"""PIGMENTO.COM with little free memory, in DOSBox: KEEP.COM stays resident
holding all but N KiB, then the chart gets its keys through the keyboard
BIOS's buffer (PROBE KEYS): Alt-S opens the save dialogue, which takes the
largest memory block of the session (8000 bytes), Esc closes it, Esc
cancels. Where that block would not fit, the chart must not start at all:
"Not enough memory", exit status 8, the adapter, mode and cursor as found.

The thresholds follow from the build (the program's paragraphs, from the
symbols of its ELF image) and from what DOS takes off the free memory for
the next program's environment (measured by PROBE.COM); the test prints
them."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import dosbox
from cases import Start

PROGRAMS = ("PIGMENTO_COM", "PROBE_COM", "KEEP_COM")
NOT_ENOUGH = b"Not enough memory\r\n"
SNAPSHOT_PARAGRAPHS = 8000 // 16
CONTROL_BLOCK = 1
# Alt-S, Esc (leaves the dialogue), Esc (cancels the chart).
KEYS = "PROBE KEYS 1F00,011B,011B"
START = Start(palette=[5, 4, 3, 2, 1, 0, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63], border=6)


def program_paragraphs():
    """PIGMENTO.COM's own memory (PSP, image, .bss, stack) in paragraphs."""
    elf = os.environ.get("PIGMENTO_ELF")
    if not elf or not Path(elf).is_file() or shutil.which("nm") is None:
        return None
    for line in subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout.splitlines():
        words = line.split()
        if len(words) == 3 and words[2] == "__program_paragraphs":
            return int(words[0], 16)
    return None


def emulated(free_bytes):
    """The same session on the emulated PC, whose `memory` counts the bytes
    free behind the program: exit status and standard output, or None
    without a Linux build."""
    binary = os.environ.get("PIGMENTO_BINARY")
    if not binary or not Path(binary).is_file():
        return None
    with tempfile.TemporaryDirectory(dir=os.environ.get("PIGMENTO_DOS_WORK")) as work:
        machine = Path(work) / "machine.json"
        machine.write_text(json.dumps(dict(START.machine(), memory=free_bytes, stdout="redirected", disk=work)))
        done = subprocess.run(["timeout", "60", binary, "--headless", "--machine", str(machine),
                               "--keys", "key Alt-S;key Esc;key Esc"], capture_output=True, check=False)
    return done.returncode, done.stdout


def session(kib):
    """The chart started with `kib` KiB free."""
    return dosbox.run_dos(["CLS", START.probe_set(), f"KEEP {kib}", "PROBE M.TXT", KEYS, "PIGMENTO >O.TXT",
                           *dosbox.errorlevel_lines("E.TXT"), "PROBE S.TXT"], programs=PROGRAMS)


class LowMemoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.environ.get("KEEP_COM") or not Path(os.environ["KEEP_COM"]).is_file():
            raise unittest.SkipTest("KEEP.COM is not built")
        cls.own = program_paragraphs()
        if cls.own is None:
            raise unittest.SkipTest("no ELF image of PIGMENTO.COM to read its size from")
        # What DOS takes off N KiB before the next program's block.
        probe = dosbox.run_dos(["KEEP 100", "PROBE M.TXT"], programs=PROGRAMS).probe("M.TXT")
        cls.overhead = 100 * 64 - probe["memory"][0]
        # The most KiB free with which each check still refuses.
        cls.start_refuses = max(k for k in range(1, 100) if k * 64 - cls.overhead < cls.own)
        needed = cls.own + CONTROL_BLOCK + SNAPSHOT_PARAGRAPHS
        cls.chart_refuses = max(k for k in range(1, 100) if k * 64 - cls.overhead < needed)
        print(f"free memory: the start-up code refuses at {cls.start_refuses} KiB, the chart at "
              f"{cls.chart_refuses} KiB, it works from {cls.chart_refuses + 1} KiB "
              f"(program {cls.own} paragraphs, environment {cls.overhead})", file=sys.stderr)

    def behind_the_program(self, kib):
        """Bytes free behind PIGMENTO.COM's own memory when KEEP leaves `kib`."""
        return max(0, (kib * 64 - self.overhead - self.own - CONTROL_BLOCK) * 16)

    def check_like_emulated(self, run, kib):
        result = emulated(self.behind_the_program(kib))
        if result is not None:
            self.assertEqual(result, (run.status("E.TXT"), run.file("O.TXT")), "the emulated PC ends alike")

    def check_refused(self, run, kib):
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.probe("M.TXT")["memory"], [kib * 64 - self.overhead], "KEEP left that much free")
        self.assertEqual(run.file("O.TXT"), NOT_ENOUGH)
        self.assertEqual(run.status("E.TXT"), 8)
        state = run.probe("S.TXT")
        self.assertEqual(state["palette"], START.palette, "palette registers")
        self.assertEqual(state["border"], [START.border])
        self.assertEqual(state["loading"], [1], "default palette loading not switched off")
        self.assertEqual(state["rows"], [25])
        self.assertEqual(state["cursor_shape"], [0x0607], "the cursor as DOS had it")
        if kib > self.start_refuses:
            self.check_like_emulated(run, kib)

    def test_too_little_for_the_program(self):
        self.check_refused(session(self.start_refuses), self.start_refuses)

    def test_enough_for_the_program_but_not_for_its_dialogues(self):
        for kib in (self.start_refuses + 1, self.chart_refuses):
            with self.subTest(kib=kib):
                self.check_refused(session(kib), kib)

    def test_just_enough_for_the_save_dialogue(self):
        run = session(self.chart_refuses + 1)
        self.assertFalse(run.timed_out, "DOSBox hung")
        self.assertEqual(run.file("O.TXT"), b"", "cancelled: no escape sequence")
        self.assertEqual(run.status("E.TXT"), 0, "an orderly end, not run-time error 203")
        state = run.probe("S.TXT")
        self.assertEqual(state["palette"], START.palette, "cancel put the start palette back")
        self.assertEqual(state["border"], [START.border])
        self.assertEqual(state["loading"], [0])
        self.assertEqual(state["rows"], [25])
        self.check_like_emulated(run, self.chart_refuses + 1)


if __name__ == "__main__":
    dosbox.main()
