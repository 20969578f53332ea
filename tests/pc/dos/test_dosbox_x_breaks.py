"""PIGMENTO.COM in DOSBox-X: a Ctrl-Break pressed while the intro or the
chart is up must not outlive the program, with BREAK ON or OFF. DOS notes a
Ctrl-Break for itself (INT 1Bh) and senses it at its next check; the chart
keeps BREAK off, so a break still pending when the program ends would be
sensed in the batch's next lines: DOS echoes ^C into their redirection, or
the break ends the next program at its start (PROBE.COM, whose state file
then never appears).

DOSBox-X is the JSPI WebAssembly build of the npm package "emulators",
run under a node that has WebAssembly.Suspending (dosbox_x_session.js says
why that build): `tools/install-dosbox-x` puts both into build/dosbox-x.
Without them these tests skip.
"""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import dosbox

MODULES = os.path.abspath(os.environ["DOSBOX_X_MODULES"]) if os.environ.get("DOSBOX_X_MODULES") else ""
SESSION = Path(__file__).with_name("dosbox_x_session.js")
TIMEOUT_S = 240
HAS_JSPI = "process.exit(typeof WebAssembly.Suspending === 'function' ? 0 : 1)"


def jspi_node():
    """The node that runs the session: the one installed beside the package,
    else the system's, if it suspends WebAssembly through JSPI."""
    for node in (Path(MODULES) / ".bin" / "node", shutil.which("node")):
        if node and Path(node).is_file() and subprocess.run([str(node), "-e", HAS_JSPI]).returncode == 0:
            return str(node)
    return None


NODE = jspi_node()


def dosbox_x_missing():
    if NODE is None:
        return ("no node with WebAssembly.Suspending (24 or later): tools/install-dosbox-x installs one; "
                "DOSBox-X tests skipped")
    if not (Path(MODULES) / "emulators" / "dist" / "wdosbox-x-jspi.wasm").is_file():
        return (f"DOSBox-X (npm package emulators) is not in {MODULES or 'DOSBOX_X_MODULES'}: "
                "tools/install-dosbox-x installs it; DOSBox-X tests skipped")
    for var in ("PIGMENTO_COM", "PROBE_COM"):
        if not Path(os.environ.get(var, "")).is_file():
            return f"{var} is not built: DOSBox-X tests skipped"
    return None


def session(steps, break_setting="ON"):
    """The batch: BREAK ON (or OFF), PIGMENTO with the steps' keys, its exit
    status, then PROBE.COM's state of the adapter and of DOS's BREAK."""
    out = Path(tempfile.mkdtemp(prefix="pigmento-dosbox-x-"))
    batch = ["@ECHO OFF", f"BREAK {break_setting}", "PIGMENTO", *dosbox.errorlevel_lines("E.TXT"), "PROBE S.TXT"]
    plan = {"modules": MODULES, "out": str(out / "c"), "timeout_ms": TIMEOUT_S * 1000, "steps": steps, "batch": batch,
            "files": {name: os.path.abspath(os.environ[var]) for name, var in (("PIGMENTO.COM", "PIGMENTO_COM"), ("PROBE.COM", "PROBE_COM"))}}
    (out / "plan.json").write_text(json.dumps(plan))
    finished = subprocess.run([NODE, str(SESSION), str(out / "plan.json")], capture_output=True, text=True,
                              timeout=TIMEOUT_S + 60)
    return dosbox.Run(out / "c", finished.stderr, finished.returncode == 3), finished, out


class DosboxXBreakTest(unittest.TestCase):
    def test_a_ctrl_break_in_the_chart_is_not_left_to_the_next_program(self):
        in_the_chart = [{"wait_for": "program"}, {"frames": 700}, {"ctrl_break": True}, {"frames": 100},
                        {"key": "esc"}]
        cases = {
            "in the intro, cancelled": ("ON", [{"wait_for": "program"}, {"ctrl_break": True}, {"frames": 700},
                                               {"key": "esc"}]),
            "in the intro, accepted": ("ON", [{"wait_for": "program"}, {"ctrl_break": True}, {"frames": 700},
                                              {"key": "enter"}]),
            "in the chart, cancelled": ("ON", in_the_chart),
            "in the chart, cancelled, BREAK OFF": ("OFF", in_the_chart),
        }
        for name, (break_setting, steps) in cases.items():
            with self.subTest(name):
                run, finished, out = session(steps, break_setting)
                console = run.file("console.log")[-400:] if run.has("console.log") else b""
                self.assertEqual(finished.returncode, 0, f"{name}: the batch did not end: {finished.stderr} {console!r}")
                # DOS's echo of a break sensed in the batch's lines lands in
                # their redirection.
                self.assertNotIn(b"^C", run.file("E.TXT"), f"{name}: the break came back after the program {console!r}")
                self.assertEqual(run.status("E.TXT"), 0, name)
                self.assertTrue(run.has("S.TXT"), f"{name}: the break ended the next program, PROBE.COM {console!r}")
                self.assertEqual(run.probe("S.TXT")["dos_break"], [int(break_setting == "ON")],
                                 f"{name}: BREAK back {break_setting}")
                shutil.rmtree(out)


if __name__ == "__main__":
    reason = dosbox_x_missing()
    if reason:
        print(reason)
        raise SystemExit(dosbox.SKIP_CODE)
    unittest.main()
