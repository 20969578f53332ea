#!/usr/bin/env python3
"""`pigmento --export FORMAT` through the real binary, each file read back
by its own reader: tomllib (alacritty, wezterm), plistlib (iterm2), json
(windows-terminal), configparser (foot), `xrdb -n` (xresources), dconf in
a D-Bus session of its own (gnome-terminal), and the settings line run
again. Every format must give the same 16 colours in ANSI order and the
default pair; exporting changes nothing in the state folder, waits for no
lock and fails loudly where standard output does not take the file.

Environment: PIGMENTO_BINARY.
"""
import configparser
import fcntl
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import tempfile
import tomllib
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "pc" / "dos"))
import xdisplay  # noqa: E402  (tests/pc/dos/xdisplay.py)

BINARY = os.environ["PIGMENTO_BINARY"]
PALETTE_33 = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"

# The VGA's 16 text colours in ANSI order (1 red, 4 blue, 3 brown), the
# EGA's 6-bit values widened to 8 bits (0x15 -> 0x55).
EGA_ANSI = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
            "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
# Register 1 (the VGA's blue, a terminal's colour 4) set to 33: EGA's #5500aa.
AFTER_33 = EGA_ANSI[:4] + ["#5500aa"] + EGA_ANSI[5:]


def hex_of(r, g, b):
    return "#%02x%02x%02x" % (r, g, b)


def floats_hex(d):
    return hex_of(*(round(d[k + " Component"] * 255) for k in ("Red", "Green", "Blue")))


def read_kitty(text):
    kv = dict(line.split(None, 1) for line in text.splitlines() if line and not line.startswith("#"))
    return [kv[f"color{i}"] for i in range(16)], kv["foreground"], kv["background"]


def read_alacritty(text):
    c = tomllib.loads(text)["colors"]
    names = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"]
    return ([c["normal"][n] for n in names] + [c["bright"][n] for n in names], c["primary"]["foreground"],
            c["primary"]["background"])


def read_foot(text):
    ini = configparser.ConfigParser()
    ini.read_string(text)
    c = ini["colors"]
    colours = [c[f"regular{i}"] for i in range(8)] + [c[f"bright{i}"] for i in range(8)]
    return ["#" + v for v in colours], "#" + c["foreground"], "#" + c["background"]


def read_wezterm(text):
    doc = tomllib.loads(text)
    assert doc["metadata"]["name"] == "Pigmento"
    c = doc["colors"]
    return c["ansi"] + c["brights"], c["foreground"], c["background"]


def read_xresources(text, work):
    if xdisplay.missing_tools("xrdb"):
        raise unittest.SkipTest(xdisplay.missing_tools("xrdb"))
    path = work / "x.resources"
    path.write_text(text)
    # -n: what the file would merge, changing nothing; -nocpp: as written.
    # xrdb opens a display all the same: a private one.
    with xdisplay.private_display():
        out = subprocess.run(["xrdb", "-n", "-nocpp", str(path)], capture_output=True, text=True,
                             check=True).stdout
    kv = dict((k.strip(), v.strip()) for k, v in (line.split(":", 1) for line in out.splitlines() if ":" in line))
    return [kv[f"*color{i}"] for i in range(16)], kv["*foreground"], kv["*background"]


def read_windows_terminal(text):
    s = json.loads(text)
    names = ["black", "red", "green", "yellow", "blue", "purple", "cyan", "white"]
    bright = ["bright" + n[0].upper() + n[1:] for n in names]
    for key in ("name", "cursorColor", "selectionBackground"):
        assert key in s, key
    return [s[n] for n in names + bright], s["foreground"], s["background"]


def read_iterm2(text):
    p = plistlib.loads(text.encode())
    return ([floats_hex(p[f"Ansi {i} Color"]) for i in range(16)], floats_hex(p["Foreground Color"]),
            floats_hex(p["Background Color"]))


def read_linux_vt(text):
    lines = text.splitlines()
    assert len(lines) == 3, lines
    r, g, b = ([int(v) for v in line.split(",")] for line in lines)
    return [hex_of(*c) for c in zip(r, g, b)], None, None


def read_css(text):
    kv = dict(re.findall(r"--pigmento-([a-z0-9]+):\s*(#[0-9a-f]{6});", text))
    return [kv[f"color{i}"] for i in range(16)], kv["foreground"], kv["background"]


def read_gnome_terminal(text, work):
    """The script run against dconf in a D-Bus session and a home of its
    own, with a profile there before: that one must stay as it was."""
    if shutil.which("dconf") is None or shutil.which("dbus-run-session") is None:
        raise unittest.SkipTest("dconf or dbus-run-session missing (tools/install-deps installs them)")
    script = work / "gnome.sh"
    script.write_text(text)
    base = "/org/gnome/terminal/legacy/profiles:"
    old = "11111111-2222-3333-4444-555555555555"
    body = (f"dconf write {base}/list \"['{old}']\" && "
            f"dconf write {base}/:{old}/palette \"['#010101']\" && sh {script} >/dev/null && "
            f"dconf dump /org/gnome/terminal/")
    env = dict(os.environ, HOME=str(work), XDG_CONFIG_HOME=str(work / "config"), XDG_RUNTIME_DIR=str(work))
    out = subprocess.run(["dbus-run-session", "--", "sh", "-c", body], env=env, capture_output=True, text=True,
                         check=True, timeout=60).stdout
    ini = configparser.ConfigParser(interpolation=None)
    ini.read_string(out)
    ids = re.findall(r"'([0-9a-f-]+)'", ini["legacy/profiles:"]["list"])
    assert ids[0] == old and len(ids) == 2, ids
    assert ini[f"legacy/profiles:/:{old}"]["palette"] == "['#010101']"
    new = ini[f"legacy/profiles:/:{ids[1]}"]
    palette = re.findall(r"'(#[0-9a-f]{6})'", new["palette"])
    return palette, new["foreground-color"].strip("'"), new["background-color"].strip("'")


READERS = {
    "kitty": read_kitty, "alacritty": read_alacritty, "foot": read_foot, "wezterm": read_wezterm,
    "xresources": read_xresources, "windows-terminal": read_windows_terminal, "iterm2": read_iterm2,
    "gnome-terminal": read_gnome_terminal, "linux-vt": read_linux_vt, "css": read_css,
}


class Export(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="pigmento-export-"))
        self.env = dict(os.environ, HOME=str(self.work / "home"), XDG_STATE_HOME=str(self.work / "state"))
        self.env.pop("PIGMENTO_MACHINE", None)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def pigmento(self, *args, check=True, **kw):
        r = subprocess.run([BINARY, *args], env=self.env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=60, **kw)
        if check:
            self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def state_files(self):
        root = self.work / "state"
        return {str(p): (p.stat().st_mtime_ns, p.read_bytes() if p.is_file() else None)
                for p in root.rglob("*")} if root.exists() else {}

    def check_every_format(self, colours, foreground, background):
        for name, reader in READERS.items():
            with self.subTest(format=name):
                text = self.pigmento("--export", name).stdout
                args = (text, self.work) if reader in (read_xresources, read_gnome_terminal) else (text,)
                try:
                    got, fg, bg = reader(*args)
                except unittest.SkipTest as skip:
                    print(f"{name}: skipped: {skip}", file=sys.stderr)
                    continue
                self.assertEqual(got, colours, "colour n of the file is the terminal's ANSI colour n")
                if fg is not None:
                    self.assertEqual((fg, bg), (foreground, background), "the default pair")

    def test_palette_and_pairs(self):
        # The pair is the attribute the machine keeps: BO (yellow on blue)
        # reaches it only through the ANSI driver, so that one is a kept
        # machine given by --machine.
        cases = [
            ("a fresh PC", [], EGA_ANSI, "#aaaaaa", "#000000"),
            ("register 1 to 33", [PALETTE_33], AFTER_33, "#aaaaaa", "#000000"),
        ]
        for name, params, colours, fg, bg in cases:
            with self.subTest(case=name):
                if params:
                    self.pigmento(*params)
                self.check_every_format(colours, fg, bg)

    def test_settings_line_gives_the_colours_again(self):
        self.pigmento(PALETTE_33, "R5")
        line = subprocess.run([BINARY, "--export", "pigmento"], env=self.env, capture_output=True,
                              check=True).stdout
        self.assertRegex(line, rb"^Pigmento AH !1 R05 P000,033,002,[0-9,]*,063\r\n$", "the chart's saved line")
        kitty = self.pigmento("--export", "kitty").stdout
        # Run as a saved file is: `sh FILE`, with Pigmento on PATH, on
        # another PC.
        (self.work / "bin").mkdir()
        (self.work / "bin" / "Pigmento").symlink_to(BINARY)
        (self.work / "PIGMENTO.BAT").write_bytes(line)
        self.env["XDG_STATE_HOME"] = str(self.work / "elsewhere")
        subprocess.run(["sh", str(self.work / "PIGMENTO.BAT")], env=dict(self.env, PATH=f"{self.work}/bin:/usr/bin:/bin"),
                       check=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(self.pigmento("--export", "kitty").stdout, kitty)
        again = subprocess.run([BINARY, "--export", "pigmento"], env=self.env, capture_output=True, check=True)
        self.assertEqual(again.stdout, line, "the border and blink too")

    def test_kept_pair_and_vga_colours(self):
        machine = self.work / "machine.json"
        self.pigmento("--machine", str(machine), PALETTE_33)
        kept = json.loads(machine.read_text())
        kept["attribute"] = 0x1E  # yellow on blue, as BO leaves it
        machine.write_text(json.dumps(kept))
        for args in (["--machine", str(machine)], ["--machine", str(machine), "--vga-colours"]):
            with self.subTest(args=args):
                got, fg, bg = read_kitty(self.pigmento(*args, "--export", "kitty").stdout)
                self.assertEqual(got, AFTER_33)
                self.assertEqual((fg, bg), ("#ffff55", "#5500aa"), "BO: yellow on register 1's colour")

    def test_changes_nothing_and_waits_for_no_lock(self):
        self.pigmento(PALETTE_33)
        state = self.work / "state" / "pigmento"
        with open(state / "machine.json.lock", "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)  # another run saving: export does not wait
            before = self.state_files()
            r = self.pigmento("--export", "css")
        self.assertEqual(r.stderr, "", "no wait for the lock said")
        self.assertEqual(self.state_files(), before)
        # A broken machine file: refused, left where it is, nothing moved aside.
        (state / "machine.json").write_text("{not json")
        before = self.state_files()
        r = self.pigmento("--export", "kitty", check=False)
        self.assertEqual(r.returncode, 2)
        self.assertIn("nothing exported", r.stderr)
        self.assertEqual(r.stdout, "")
        self.assertEqual(self.state_files(), before)

    def run_to(self, stdout, args):
        """`args` with standard output "closed", a pipe no one reads, or a file."""
        if stdout == "closed":
            command = ["sh", "-c", 'exec "$@" >&-', "sh", BINARY, *args]
            return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=60)
        if stdout == "pipe":
            read_end, write_end = os.pipe()
            os.close(read_end)
            try:
                return subprocess.run([BINARY, *args], env=self.env, stdout=write_end, stderr=subprocess.PIPE,
                                      text=True, timeout=60)
            finally:
                os.close(write_end)
        with open(stdout, "w") as out:
            return subprocess.run([BINARY, *args], env=self.env, stdout=out, stderr=subprocess.PIPE, text=True,
                                  timeout=60)

    def test_refusals_and_errors(self):
        names = "kitty, alacritty, foot, wezterm, xresources, windows-terminal, iterm2, gnome-terminal, " \
                "linux-vt, css, pigmento"
        cases = [
            # (case, standard output, arguments, status, words of the message)
            ("unknown format", os.devnull, ["--export", "vt100"], 2, ["no format vt100", names]),
            ("no format", os.devnull, ["--export"], 2, ["needs a format", names]),
            ("with parameters", os.devnull, ["--export", "kitty", PALETTE_33], 2, ["takes no parameters"]),
            ("a full disk", "/dev/full", ["--export", "kitty"], 1, ["not written", "No space left on device"]),
            ("a closed stdout", "closed", ["--export", "alacritty"], 1, ["not written", "Bad file descriptor"]),
            ("a pipe no one reads", "pipe", ["--export", "iterm2"], 1, ["not written", "Broken pipe"]),
        ]
        for name, stdout, args, status, words in cases:
            with self.subTest(case=name):
                r = self.run_to(stdout, args)
                self.assertEqual(r.returncode, status, r.stderr)
                for w in words:
                    # Messages are wrapped to 80 columns: compared with their lines joined.
                    self.assertIn(w, " ".join(r.stderr.split()))

    def test_help_names_every_format_with_its_file(self):
        text = self.pigmento("--export", "help").stdout
        for name in READERS:
            self.assertRegex(text, rf"(?m)^{re.escape(name)}\s+\S")


if __name__ == "__main__":
    unittest.main()
