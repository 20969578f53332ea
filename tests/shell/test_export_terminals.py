#!/usr/bin/env python3
"""The exported themes loaded by the real terminals, which then answer the
colour questions (OSC 4 for the 16 colours, OSC 10/11 for the default
pair) with the exported colours: xterm with the Xresources merged by xrdb,
kitty, alacritty (under Xvfb, OpenGL in software: mesa's llvmpipe) and
foot (a Wayland terminal: in weston, which runs as a window on Xvfb).

The theme is one no terminal has of itself: register 1 at 33 (#5500aa)
and yellow on that colour as the default pair. A terminal that is not
installed is said and passed over; ends with 77 when none can run.

Environment: PIGMENTO_BINARY.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import tomllib
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "pc" / "dos"))
import xdisplay  # noqa: E402  (tests/pc/dos/xdisplay.py)
sys.path.insert(0, str(Path(__file__).resolve().parent))
from test_export import READERS, read_gnome_terminal, read_xresources  # noqa: E402

BINARY = os.environ["PIGMENTO_BINARY"]
SKIP_CODE = 77
GUARD_S = 180  # only against a terminal that never runs the probe
PALETTE_33 = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"
EXPECTED = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#5500aa", "#aa00aa", "#00aaaa", "#aaaaaa",
            "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
PAIR = ("#ffff55", "#5500aa")  # BO: yellow on register 1's colour

# Run inside the terminal: asks its colours, ends the questions with a
# device-attributes request (every terminal answers it, after the others),
# keeps the answers in a file.
PROBE = r'''
import os, select, sys, time, tty
fd = os.open("/dev/tty", os.O_RDWR)
tty.setraw(fd)
ask = "".join("\033]4;%d;?\007" % i for i in range(16)) + "\033]10;?\007\033]11;?\007\033[c"
os.write(fd, ask.encode())
data, deadline = b"", time.monotonic() + 60
while time.monotonic() < deadline and not re.search(rb"\033\[\?[0-9;]*c", data):
    if select.select([fd], [], [], 1)[0]:
        data += os.read(fd, 4096)
open(sys.argv[1] + ".part", "wb").write(data)
os.rename(sys.argv[1] + ".part", sys.argv[1])
'''.replace("import os,", "import re, os,")


def answers(raw):
    """{4: '#5500aa', ..., 'fg': ..., 'bg': ...} from OSC answers."""
    out = {}
    for m in re.finditer(rb"\033\](4;(\d+)|10|11);rgb:([0-9a-f]+)/([0-9a-f]+)/([0-9a-f]+)", raw):
        key = int(m.group(2)) if m.group(2) else {b"10": "fg", b"11": "bg"}[m.group(1)]
        out[key] = "#" + "".join(m.group(i)[:2].decode() for i in (3, 4, 5))
    return out


class Terminals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="pigmento-export-terminals-"))
        env = dict(os.environ, HOME=str(cls.work), XDG_STATE_HOME=str(cls.work / "state"))
        machine = cls.work / "machine.json"
        subprocess.run([BINARY, "--machine", str(machine), PALETTE_33], env=env, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True)
        kept = json.loads(machine.read_text())
        kept["attribute"] = 0x1E
        machine.write_text(json.dumps(kept))
        cls.files = {}
        for name in ("xresources", "kitty", "alacritty", "foot"):
            cls.files[name] = subprocess.run([BINARY, "--machine", str(machine), "--export", name], env=env,
                                             check=True, capture_output=True, text=True).stdout
        cls.probe = cls.work / "probe.py"
        cls.probe.write_text(PROBE)
        cls.ran = 0

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def ask(self, name, command, env=None):
        """Runs `command` + the probe in the terminal; its answers."""
        out = self.work / f"{name}.answers"
        env = dict(os.environ, **(env or {}))
        done = subprocess.run(command + [sys.executable, str(self.probe), str(out)], env=env, timeout=GUARD_S,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        self.assertTrue(out.exists(), f"{name} ran no probe (status {done.returncode}): {done.stderr[-2000:]}")
        type(self).ran += 1
        print(f"{name}: answered", file=sys.stderr)
        return answers(out.read_bytes())

    def check(self, got):
        self.assertEqual([got.get(i) for i in range(16)], EXPECTED, "OSC 4: the 16 colours in ANSI order")
        self.assertEqual((got.get("fg"), got.get("bg")), PAIR, "OSC 10/11: the default pair")

    def file(self, name, text):
        path = self.work / name
        path.write_text(text)
        return str(path)

    def missing(self, *tools):
        gone = [t for t in tools if shutil.which(t) is None]
        if gone:
            self.skipTest(f"{', '.join(gone)} not installed (tools/install-deps installs it)")

    def test_terminals(self):
        if xdisplay.missing_tools():
            self.skipTest(xdisplay.missing_tools())
        with xdisplay.private_display():
            for name, run in (("xterm", self.xterm), ("kitty", self.kitty), ("alacritty", self.alacritty),
                              ("foot", self.foot)):
                with self.subTest(terminal=name):
                    run()

    def test_a_themed_terminals_colours(self):
        """In an xterm with a theme of its own, the export holds that theme
        where a register keeps its BIOS value, the DAC's colour where a run
        changed one, and the pair as the shell gets it after Enter."""
        if xdisplay.missing_tools("xterm", "xrdb"):
            self.skipTest(xdisplay.missing_tools("xterm", "xrdb"))
        theme = ["#%02x%02x%02x" % (16 + i * 8, 40 + i * 4, 200 - i * 8) for i in range(16)]
        own_fg, own_bg = "#e0e0d0", "#202830"
        resources = "".join(f"*color{i}: {c}\n" for i, c in enumerate(theme))
        resources += f"*foreground: {own_fg}\n*background: {own_bg}\n"
        state = self.work / "themed-state"
        script = (f'export XDG_STATE_HOME={state}; p={BINARY}; '
                  f'"$p" {PALETTE_33} && "$p" --export kitty > {self.work}/themed-1 && '
                  f'"$p" BO && for f in {" ".join(READERS)}; do "$p" --export $f > {self.work}/themed-2-$f; done && '
                  f'"$p" --vga-colours --export kitty > {self.work}/themed-3')
        with xdisplay.private_display():
            subprocess.run(["xrdb", "-load", "-nocpp", self.file("theme.Xresources", resources)], check=True)
            subprocess.run(["xterm", "-e", "sh", "-c", script], timeout=GUARD_S, check=True,
                           stdin=subprocess.DEVNULL, capture_output=True)
        changed = theme[:4] + ["#5500aa"] + theme[5:]
        cases = [
            # (file, its colours, its default pair)
            ("themed-1", changed, (own_fg, own_bg)),  # light grey on black: xterm's own defaults
            ("themed-2", changed, (theme[11], "#5500aa")),  # BO: the theme's yellow on register 1's colour
            ("themed-3", EXPECTED, PAIR),  # --vga-colours: the VGA's own
        ]
        cases = [(n, f, c, p) for n, c, p in cases for f in (READERS if n == "themed-2" else ["kitty"])]
        for name, form, colours, pair in cases:
            with self.subTest(file=name, format=form):
                path = self.work / (f"{name}-{form}" if name == "themed-2" else name)
                self.assertTrue(path.exists(), f"{path} not written")
                reader = READERS[form]
                work = self.work / f"read-{form}"
                work.mkdir(exist_ok=True)
                args = (path.read_text(), work) if reader in (read_xresources, read_gnome_terminal) else \
                    (path.read_text(),)
                try:
                    got, fg, bg = reader(*args)
                except unittest.SkipTest as skip:
                    print(f"{form}: skipped: {skip}", file=sys.stderr)
                    continue
                self.assertEqual(got, colours)
                if fg is not None:
                    self.assertEqual((fg, bg), pair)
        type(self).ran += 1

    def xterm(self):
        self.missing("xterm", "xrdb")
        subprocess.run(["xrdb", "-load", "-nocpp", self.file("Xresources", self.files["xresources"])], check=True)
        self.check(self.ask("xterm", ["xterm", "-e"]))

    def kitty(self):
        self.missing("kitty")
        conf = self.file("kitty.conf", self.files["kitty"])
        self.check(self.ask("kitty", ["kitty", "--config", conf], {"LIBGL_ALWAYS_SOFTWARE": "1"}))

    def alacritty(self):
        self.missing("alacritty")
        version = subprocess.run(["alacritty", "--version"], capture_output=True, text=True).stdout
        major_minor = tuple(int(v) for v in re.search(r"(\d+)\.(\d+)", version).groups())
        text = self.files["alacritty"]
        if major_minor < (0, 13):
            # Before 0.13 alacritty reads YAML only: the same tables as
            # JSON, which is YAML.
            conf = self.file("alacritty.yml", json.dumps(tomllib.loads(text)))
        else:
            conf = self.file("alacritty.toml", text)
        self.check(self.ask("alacritty", ["alacritty", "--config-file", conf, "-e"], {"LIBGL_ALWAYS_SOFTWARE": "1"}))

    def foot(self):
        self.missing("foot", "weston")
        runtime = Path(tempfile.mkdtemp(prefix="wl-", dir=self.work))
        runtime.chmod(0o700)
        socket = f"pigmento-{os.getpid()}"
        env = dict(os.environ, XDG_RUNTIME_DIR=str(runtime))
        compositor = subprocess.Popen(["weston", "--backend=x11-backend.so", f"--socket={socket}", "--idle-time=0"],
                                      env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + GUARD_S
            while not (runtime / socket).exists():
                self.assertIsNone(compositor.poll(), "weston ended before it made its socket")
                self.assertLess(time.monotonic(), deadline, "weston made no socket")
                time.sleep(0.05)
            conf = self.file("foot.ini", self.files["foot"])
            self.check(self.ask("foot", ["foot", "-c", conf],
                                {"XDG_RUNTIME_DIR": str(runtime), "WAYLAND_DISPLAY": socket}))
        finally:
            compositor.terminate()
            compositor.wait(timeout=30)


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(0 if Terminals.ran else SKIP_CODE)
