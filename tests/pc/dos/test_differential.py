"""The same parameters and start state through the emulated PC
(`pigmento --headless`) and through DOSBox: adapter state, standard output,
saved files and exit status must agree.

Where DOSBox is not what a VGA BIOS is, the check is left out or narrowed,
with the reason beside it."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import dosbox
from cases import CASES
from test_command_line import case_lines, low_bits

# What the DOSBox runs leave on drive C: besides the files the cases save.
HARNESS_FILES = {"PIGMENTO.COM", "PROBE.COM", "RUN.BAT"}


def headless(case, disk: Path):
    # As DOSBox has it after CLS and the case's ECHO lines: their text at the
    # top of the screen, the cursor below.
    cells, row = [], 1
    for line in case.before:
        assert line.startswith("ECHO "), line
        cells += [[column, row, 7, ord(ch)] for column, ch in enumerate(line[5:], start=1)]
        row += 1
    machine = dict(case.start.machine(), stdout="redirected", disk=str(disk), cursor=[1, row], cells=cells)
    machine_file = disk.parent / (disk.name + ".machine.json")
    report_file = disk.parent / (disk.name + ".report.json")
    machine_file.write_text(json.dumps(machine))
    binary = os.environ["PIGMENTO_BINARY"]
    done = subprocess.run(["timeout", "60", binary, "--headless", "--machine", str(machine_file),
                           "--report", str(report_file), "--", *case.args.split()],
                          capture_output=True)
    if done.returncode == 2:
        raise AssertionError(f"headless host refused the run: {done.stderr.decode(errors='replace')}")
    return json.loads(report_file.read_text()), done.stdout


def saved_files(folder: Path, ignore=()):
    return {p.name.upper(): p.read_bytes() for p in folder.iterdir()
            if p.is_file() and p.name.upper() not in ignore}


class DifferentialTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lines = []
        for index, case in enumerate(CASES):
            # Each case on a drive of its own, so that its saved files can
            # be told apart: a folder per case, made by the batch file.
            lines += [f"MD C{index}", f"CD C{index}"]
            lines += [line.replace("PROBE ", "..\\PROBE ").replace("PIGMENTO ", "..\\PIGMENTO ")
                      if line.startswith(("PROBE", "PIGMENTO")) else line for line in case_lines(index, case)]
            lines += ["CD .."]
        cls.dos = dosbox.run_dos(lines, timeout=120)

    def test_emulated_pc_and_dosbox_agree(self):
        self.assertFalse(self.dos.timed_out, "DOSBox hung")
        work = Path(tempfile.mkdtemp(prefix="headless-", dir=os.environ.get("PIGMENTO_DOS_WORK")))
        if not os.environ.get("PIGMENTO_DOS_KEEP"):
            self.addCleanup(shutil.rmtree, work, True)
        for index, case in enumerate(CASES):
            with self.subTest(case.name, args=case.args):
                folder = self.dos.drive / f"C{index}"
                state = self.dos.probe(f"C{index}/S{index}.TXT")
                disk = work / f"c{index}"
                disk.mkdir()
                report, host_stdout = headless(case, disk)
                adapter = report["adapter"]

                self.assertEqual(report["end"], "exit")
                self.assertEqual(report["exit_status"], self.dos.status(f"C{index}/E{index}.TXT"), "exit status")
                dos_stdout = self.dos.file(f"C{index}/O{index}.TXT")
                self.assertEqual(report["stdout"].encode("latin-1"), dos_stdout, "standard output")
                self.assertEqual(host_stdout, dos_stdout, "the host's own standard output")
                # DOSBox keeps all 8 bits of a palette register; a VGA keeps
                # the low 6, which is what both must agree on.
                self.assertEqual(low_bits(adapter["palette"]), low_bits(state["palette"]), "palette registers")
                self.assertEqual(adapter["border"], state["border"][0], "overscan register")
                self.assertEqual(int(adapter["blink"]), state["blink"][0], "blink bit")
                self.assertEqual(int(adapter["palette_loading"]), state["loading"][0], "default palette loading")
                self.assertEqual(adapter["mode"], state["mode"][0], "video mode")
                self.assertEqual(adapter["rows"], state["rows"][0], "rows")

                dos_files = saved_files(folder, ignore={f"O{index}.TXT", f"E{index}.TXT", f"S{index}.TXT"})
                self.assertEqual(saved_files(disk), dos_files, "saved files")
                if case.screen:
                    # The message's own line; DOSBox's screen holds more.
                    self.assertTrue(any(case.screen in row for row in report["screen"]),
                                    f"{case.screen!r} not on the emulated screen")
                    self.assertTrue(any(case.screen in row for row in state["screen"]),
                                    f"{case.screen!r} not on DOSBox's screen")


if __name__ == "__main__":
    reason = dosbox.dosbox_missing()
    if not reason and not Path(os.environ.get("PIGMENTO_BINARY", "")).is_file():
        reason = f"PIGMENTO_BINARY ({os.environ.get('PIGMENTO_BINARY')}) is not built: differential tests skipped"
    if reason:
        print(reason)
        raise SystemExit(dosbox.SKIP_CODE)
    unittest.main()
