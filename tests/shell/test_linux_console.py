"""`pigmento` on a real Linux virtual terminal: Debian's kernel booted in
QEMU (TCG) from a small initramfs built here (busybox, pigmento and the
shared libraries it needs), pigmento run on tty1 with TERM=linux, and the VGA
text screen taken with QEMU's `screendump`. What the user sees is checked:
the colours of known text in the picture, after each step of a table.

The guest tells each step's end on its serial port and waits there for the
word to go on, so every picture is taken at a known point. The kernel boots
in the BIOS's text mode and keeps it (its VGA text console is built in), so
the initramfs needs no modules.

Ends with 77 (CTest's skip) and the reason when QEMU, the kernel, busybox or
cpio is missing. Environment: PIGMENTO_BINARY, PIGMENTO_VT_WORK (a folder
of the build tree for the initramfs, the pictures and the guest's log).
"""
import base64
import glob
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import time
from pathlib import Path

SKIP_CODE = 77
# Only guards against a guest that never answers; every wait ends on a
# marker long before.
BOOT_GUARD_S = 600
STEP_GUARD_S = 240

# The console's defaults (the kernel's VGA palette) and the colours the
# adapter's 64-colour DAC gives the palette values used below.
GREY, BLACK, BLUE = (0xAA, 0xAA, 0xAA), (0, 0, 0), (0, 0, 0xAA)
YELLOW = (0xFF, 0xFF, 0x55)
RED = (0xFF, 0, 0)           # DAC 36: red at full intensity
GREEN_63 = (0x55, 0xFF, 0x55)  # DAC 58: light green
PALETTE_YELLOW_RED = "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,36,63"
PALETTE_BIOS = "P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63"
PALETTE_MIXED = "P1,36,58,3,62,5,20,56,7,57,2,59,60,4,0,63"  # black and grey among those moved
# The adapter's colour order (bit 0 blue) as ANSI colours (bit 0 red).
ANSI_OF = [0, 4, 2, 6, 1, 5, 3, 7]


def registers(palette):
    return [int(v) for v in palette[1:].split(",")]


def dac_colour_6bit(value):
    """DAC entry `value` of the colour text mode, 6 bits a primary: bits
    2, 1, 0 red, green, blue at 2/3 of full strength, bits 5, 4, 3 at 1/3."""
    return tuple(((value >> hi) & 1) * 42 + ((value >> lo) & 1) * 21 for hi, lo in ((2, 5), (1, 4), (0, 3)))


def palette_value_row(value):
    """The start of the palette table's row of values, register 0 showing
    `value` (0-255, as the register keeps it), in code page 437."""
    return f"Palette val: \xb3{value % 256:03d}\xb3".encode("latin-1")


def swatch_lines():
    """Shell lines that write a full block in each of the 16 attribute
    colours on row 1, two columns apart: the console's palette shown."""
    line = r"printf '\033[0m\033[H\033[2J"
    for colour in range(16):
        ansi = ANSI_OF[colour & 7]
        line += f"\\033[0;3{ansi}{';1' if colour & 8 else ''}m\\342\\226\\210 "
    return [line + r"\033[0m'"]
PALETTE_33 = "P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63"  # register 1: DAC 33
EGA_PURPLE = (0x55, 0, 0xAA)  # DAC 33

# Each step: shell lines run on tty1 in order, then the text cells checked in
# the picture: (row, column, text, foreground, background), 1-based. The
# text is written with the cursor put there first, in the colours in force.
STEPS = [
    {
        "name": "palette",
        "run": [
            r"printf '\033[0m\033[H\033[2J\033[2;1HBEFORE'",
            "pigmento " + PALETTE_YELLOW_RED + " BO",
            r"printf '\033[6;1HYELLOW'",
            # The pair is the console's default colours now: SGR 0 (every
            # prompt's reset) keeps them.
            r"printf '\033[0m\033[8;1HDEFAULT'",
        ],
        "cells": [
            # Registers 0 and 7 keep their BIOS values: the console's own
            # grey on black, also for text written before the run.
            (2, 1, "BEFORE", GREY, BLACK),
            # BO: yellow on blue, and yellow's register now selects DAC 36.
            (6, 1, "YELLOW", RED, BLUE),
            (8, 1, "DEFAULT", RED, BLUE),
        ],
    },
    {
        "name": "a second run changes one more register",
        "run": [
            # Light grey's register (7) to DAC 58: text already on the
            # screen changes with it; yellow keeps its register from before.
            "pigmento P0,1,2,3,4,5,20,58,56,57,58,59,60,61,36,63",
        ],
        "cells": [
            (2, 1, "BEFORE", GREEN_63, BLACK),
            (6, 1, "YELLOW", RED, BLUE),
        ],
    },
    {
        "name": "reset",
        "run": [
            "pigmento TT",
            # The console's own default colours are back too.
            r"printf '\033[0m\033[10;1HOWN'",
        ],
        "cells": [
            (2, 1, "BEFORE", GREY, BLACK),
            (6, 1, "YELLOW", YELLOW, BLUE),
            (8, 1, "DEFAULT", YELLOW, BLUE),
            (10, 1, "OWN", GREY, BLACK),
        ],
    },
    *[
        {
            # The chart's cells in the colours the adapter holds, cell by
            # cell as the headless host draws them; after Esc or Enter the
            # console's palette is the adapter's: the console's own colours
            # where a register keeps its BIOS value (here the VGA's), the
            # DAC's where it was changed.
            "name": f"the chart in palette {number}, {'q, ' if step else ''}left by {leave}",
            "before": ["pigmento " + palette],
            "chart": [([], [b"\xb3AA\xb3", b"\xb3HA\xb3"], [])],
            # Typed in the open chart (q: register 0 one value down) and
            # given to the headless host as well. The view follows the
            # step: the palette table's row, with the new value, comes into
            # the console's 25 rows (the key may come while the intro still
            # slides in, which it ends).
            "keys": ["q"] if step else [],
            "shown": [palette_value_row(registers(palette)[0] - 1)] if step else [],
            "compare": registers(palette),
            "leave": leave,
            "run": swatch_lines(),
            "cells": [],
        }
        for number, (palette, step, leave) in enumerate(
            [(PALETTE_BIOS, True, "esc"), (PALETTE_YELLOW_RED, False, "ret"), (PALETTE_MIXED, True, "ret")], start=1)
    ],
    {
        # The theme exported for the Linux console, loaded by the kbd
        # package's setvtrgb after a reset gave the console its own colours
        # back: colour 4 (the VGA's register 1) is then the exported one.
        "name": "the exported theme through setvtrgb",
        "needs": "setvtrgb",
        "run": [
            "pigmento " + PALETTE_33,
            "pigmento --export linux-vt > /tmp/theme.vtrgb",
            "pigmento TT",
            r"printf '\033[0;34;40m\033[12;1HBEFORE\033[0m'",
            "setvtrgb /tmp/theme.vtrgb",
            r"printf '\033[0;34;40m\033[14;1HEXPORTED\033[0m'",
        ],
        "cells": [
            # setvtrgb sets the console's palette: text already there changes too.
            (12, 1, "BEFORE", EGA_PURPLE, BLACK),
            (14, 1, "EXPORTED", EGA_PURPLE, BLACK),
        ],
    },
    {
        # Last: the console has no second screen, the chart leaves its own
        # text on it. The chart on the console's 80 x 25: a view of its 50 rows that
        # follows the field being edited. The host types through QEMU's
        # keyboard and reads the console's text (/dev/vcs1) between keys.
        "name": "the chart in 80 x 25",
        "chart": [
            # The intro is over: the chart's first row at the top (code
            # page 437: a row of cells' tops, then row A's labels).
            ([], [b"\xd5\xcd\xcd\xb8\xd5\xcd\xcd\xb8", b"\xb3AA\xb3"], []),
            # The border field is on row 26 of the screen: the view moves
            # to it, the chart's first row goes out of view.
            (["alt-r"], [b"order>=[00]", b"\xb3HA\xb3"], [b"\xb3AA\xb3"]),
            (["esc"], [b"\xb3AA\xb3"], [b"order>=["]),
            (["esc"], None, None),
        ],
        "run": [],
        "cells": [],
    },
]

CELL_WIDTH, CELL_HEIGHT = 9, 16  # the VGA's 80 x 25 text mode: 720 x 400


def missing():
    """A reason to skip, or None."""
    qemu = shutil.which("qemu-system-x86_64")
    if qemu is None:
        return "qemu-system-x86_64 is not installed (Debian: qemu-system-x86)", None
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    if not kernels:
        return "no kernel in /boot (Debian: linux-image-amd64)", None
    kernel = kernels[-1]
    if not os.access(kernel, os.R_OK):
        return f"{kernel} is not readable by this user", None
    busybox = shutil.which("busybox")
    if busybox is None:
        return "busybox is not installed (Debian: busybox-static)", None
    ldd = subprocess.run(["ldd", busybox], capture_output=True, text=True)
    if "not a dynamic executable" not in ldd.stdout + ldd.stderr:
        return f"{busybox} is not statically linked (Debian: busybox-static)", None
    if shutil.which("cpio") is None:
        return "cpio is not installed", None
    binary = os.environ.get("PIGMENTO_BINARY", "")
    if not Path(binary).is_file():
        return f"PIGMENTO_BINARY ({binary}) is not built", None
    return None, {"qemu": qemu, "kernel": kernel, "busybox": busybox, "binary": binary}


def shared_libraries(binary):
    """The files `ldd` names for the binary, the dynamic loader included."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True).stdout
    paths = []
    for line in out.splitlines():
        words = line.split()
        for w in words:
            if w.startswith("/"):
                paths.append(w)
                break
    return paths


def loaded_at_run_time():
    """The paths of the libraries pigmento opens itself for the chart."""
    out = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
    return [line.split("=>")[-1].strip() for line in out.splitlines()
            if line.strip().startswith("libtickit.so.") and "x86-64" in line]


def init_script():
    """The guest's /init: devices, then each step on tty1 with its end
    reported on the serial port, where the go-on word is awaited."""
    lines = [
        "#!/bin/busybox sh",
        "/bin/busybox --install -s /bin",
        "mount -t proc proc /proc",
        "mount -t sysfs sys /sys",
        "mount -t devtmpfs dev /dev",
        # Kernel messages no longer cut into the markers' lines.
        "dmesg -n 1",
        "stty -F /dev/ttyS0 raw -echo",
        "export TERM=linux HOME=/root XDG_STATE_HOME=/tmp/state PATH=/bin",
        "mkdir -p /tmp/state /root",
        "cd /root",
        "echo VT-READY > /dev/ttyS0",
    ]
    for index, step in enumerate(STEPS):
        if "chart" in step:
            # While the chart runs, each "dump" on the serial port is
            # answered with the console's text; another word ends that.
            lines += ["("] + ["  " + line for line in step.get("before", [])] + [
                "  while read -r word; do",
                '    [ "$word" = dump ] || break',
                "    echo VT-SCREEN-BEGIN > /dev/ttyS0",
                "    base64 /dev/vcs1 > /dev/ttyS0",
                "    echo VT-SCREEN-END > /dev/ttyS0",
                "  done < /dev/ttyS0 &",
                f"  echo VT-STEP-{index}-STARTED > /dev/ttyS0",
                "  pigmento",
                "  status=$?",
                "  wait",
            ] + ["  " + line for line in step["run"]] + [
                "  exit $status",
                ") < /dev/tty1 > /dev/tty1 2>&1",
            ]
            lines.append(f"echo VT-STEP-{index}-DONE status=$? > /dev/ttyS0")
            lines.append("read -r word < /dev/ttyS0")
            continue
        lines.append("(")
        lines += ["  " + line for line in step["run"]]
        lines.append(") < /dev/tty1 > /dev/tty1 2>&1")
        lines.append(f"echo VT-STEP-{index}-DONE status=$? > /dev/ttyS0")
        lines.append("read -r word < /dev/ttyS0")
    lines.append("echo VT-ALL-DONE > /dev/ttyS0")
    lines.append("poweroff -f")
    return "\n".join(lines) + "\n"


def build_initramfs(work: Path, tools):
    root = work / "root"
    if root.exists():
        shutil.rmtree(root)
    for d in ("bin", "proc", "sys", "dev", "tmp"):
        (root / d).mkdir(parents=True)
    shutil.copy2(tools["busybox"], root / "bin" / "busybox")
    shutil.copy2(tools["binary"], root / "bin" / "pigmento")
    for step in STEPS:
        if "needs" in step:
            shutil.copy2(shutil.which(step["needs"]), root / "bin" / step["needs"])
    # The chart's keyboard library is opened at run time, so ldd of the
    # binary does not name it; it reads the console's terminfo entry.
    run_time = [l for l in loaded_at_run_time() if Path(l).exists()]
    libraries = set(shared_libraries(tools["binary"]))
    for step in STEPS:
        if "needs" in step:
            libraries.update(shared_libraries(shutil.which(step["needs"])))
    for lib in run_time:
        libraries.add(lib)
        libraries.update(shared_libraries(lib))
    for entry in ("/lib/terminfo/l/linux", "/usr/share/terminfo/l/linux"):
        if Path(entry).exists():
            target = root / entry.lstrip("/")
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(os.path.realpath(entry), target)
    for lib in sorted(libraries):
        target = root / lib.lstrip("/")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(os.path.realpath(lib), target)
        target.chmod(0o755)
    init = root / "init"
    init.write_text(init_script())
    init.chmod(0o755)
    image = work / "initramfs.cpio"
    names = subprocess.run(["find", "."], cwd=root, capture_output=True, check=True).stdout
    with open(image, "wb") as out:
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=names, stdout=out, check=True)
    return image


class Guest:
    """QEMU with the serial port on our pipes and the monitor on a socket."""

    def __init__(self, work: Path, tools, initramfs: Path):
        self.monitor_path = work / "monitor.sock"
        if self.monitor_path.exists():
            self.monitor_path.unlink()
        self.log = open(work / "serial.log", "wb")
        self.buffer = b""
        self.process = subprocess.Popen(
            [tools["qemu"], "-machine", "pc", "-accel", "tcg", "-m", "512", "-smp", "1",
             "-nodefaults", "-vga", "std", "-display", "none", "-no-reboot",
             "-kernel", tools["kernel"], "-initrd", str(initramfs),
             "-append", "console=ttyS0 loglevel=3 vt.global_cursor_default=0 consoleblank=0 panic=-1",
             "-serial", "stdio", "-monitor", f"unix:{self.monitor_path},server=on,wait=off"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.monitor = None

    def wait_for(self, marker: bytes, guard_s: float) -> bytes:
        """Serial output up to and including the line with `marker`."""
        deadline = time.monotonic() + guard_s

        # The whole line: the marker may come in one read and the rest of
        # its line (the step's status) in the next.
        def whole_line():
            at = self.buffer.find(marker)
            return at >= 0 and self.buffer.find(b"\n", at) >= 0

        while not whole_line():
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                raise AssertionError(f"no {marker!r} from the guest; its serial port said:\n"
                                     + self.buffer.decode(errors="replace")[-3000:])
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                self.log.write(chunk)
                self.log.flush()
                self.buffer += chunk
        end = self.buffer.find(b"\n", self.buffer.index(marker)) + 1
        said, self.buffer = self.buffer[:end], self.buffer[end:]
        return said

    def go_on(self):
        self.process.stdin.write(b"go\n")
        self.process.stdin.flush()

    def _monitor_command(self, command: str):
        if self.monitor is None:
            self.monitor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.monitor.settimeout(STEP_GUARD_S)
            self.monitor.connect(str(self.monitor_path))
            self._read_prompt()
        self.monitor.sendall(command.encode() + b"\n")
        return self._read_prompt()

    def _read_prompt(self) -> bytes:
        said = b""
        while not said.endswith(b"(qemu) "):
            chunk = self.monitor.recv(4096)
            if not chunk:
                raise AssertionError("QEMU's monitor closed: " + said.decode(errors="replace"))
            said += chunk
        return said

    def say(self, word: str):
        self.process.stdin.write(word.encode() + b"\n")
        self.process.stdin.flush()

    def screen_text(self) -> bytes:
        """The console's 80 x 25 characters (code page 437), row by row."""
        self.say("dump")
        said = self.wait_for(b"VT-SCREEN-END", STEP_GUARD_S)
        begin = said.rindex(b"VT-SCREEN-BEGIN")
        body = said[said.index(b"\n", begin) + 1:said.rindex(b"VT-SCREEN-END")]
        return base64.b64decode(b"".join(body.split()))

    def sendkey(self, key: str):
        self._monitor_command(f"sendkey {key}")

    def screendump(self, path: Path):
        if path.exists():
            path.unlink()
        said = self._monitor_command(f"screendump {path}")
        if not path.exists():
            raise AssertionError("screendump wrote nothing: " + said.decode(errors="replace"))
        return read_ppm(path)

    def close(self):
        if self.monitor is not None:
            try:
                self.monitor.sendall(b"quit\n")
            except OSError:
                pass
            self.monitor.close()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def read_ppm(path: Path):
    """(width, height, rgb bytes) of a binary PPM."""
    data = path.read_bytes()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise AssertionError(f"{path}: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def dac_precision(colour):
    """A colour as the VGA's 6-bit DAC holds it: the console writes 8-bit
    values cut to 6 bits, and QEMU widens them back its own way."""
    return tuple(v >> 2 for v in colour)


def cell_colours(picture, row, column):
    """The colours of a text cell's pixels (at DAC precision), with their
    counts."""
    width, _, rgb = picture
    counts = {}
    for y in range((row - 1) * CELL_HEIGHT, row * CELL_HEIGHT):
        for x in range((column - 1) * CELL_WIDTH, column * CELL_WIDTH):
            at = (y * width + x) * 3
            colour = dac_precision(rgb[at:at + 3])
            counts[colour] = counts.get(colour, 0) + 1
    return counts


def check_text(picture, row, column, text, foreground, background):
    """Faults found in the cells of `text`: each drawn in exactly the two
    colours, the glyph's pixels in the foreground, the rest background."""
    faults = []
    foreground, background = dac_precision(foreground), dac_precision(background)
    for i, ch in enumerate(text):
        counts = cell_colours(picture, row, column + i)
        if set(counts) != {foreground, background}:
            faults.append(f"{ch!r} at row {row}, column {column + i}: 6-bit colours {sorted(counts)}, "
                          f"expected foreground {foreground} on background {background}")
        elif counts[foreground] > counts[background]:
            faults.append(f"{ch!r} at row {row}, column {column + i}: more foreground than background "
                          f"pixels ({counts}): colours swapped")
    return faults


def rows_of(text: bytes):
    return [text[i:i + 80] for i in range(0, len(text), 80)]


def run_chart(guest, actions):
    """Types each action's keys and waits until the console shows all of
    its texts and none of its absent ones. The faults found."""
    faults = []
    for keys, present, absent in actions:
        for key in keys:
            guest.sendkey(key)
        if present is None:
            continue
        deadline = time.monotonic() + STEP_GUARD_S
        while True:
            text = guest.screen_text()
            if all(p in text for p in present) and not any(a in text for a in absent):
                break
            if time.monotonic() > deadline:
                shown = "\n".join(r.decode("cp437") for r in rows_of(text))
                faults.append(f"after {keys}: not {present} without {absent}; the console showed:\n{shown}")
                return faults
            time.sleep(0.5)
    return faults


# QEMU's key names as the headless host's script names them.
HEADLESS_KEYS = {"q": "key q", "esc": "key Esc", "ret": "key Enter"}


def headless_run(work: Path, binary, palette, keys, name):
    """The headless host's run of the chart on a PC with these palette
    registers, given `keys` once the chart is up: its screenshot and report."""
    machine, shot, report = work / f"{name}.json", work / f"{name}.png", work / f"{name}-report.json"
    machine.write_text(json.dumps({"palette": palette}))
    # The intro gives way to the chart after a while, as on the console.
    script = ";".join(["wait 30000"] + [HEADLESS_KEYS[k] for k in keys])
    subprocess.run([binary, "--headless", "--machine", str(machine), "--keys", script, "--screenshot", str(shot),
                    "--report", str(report), "--max-ms", "60000"],
                   cwd=work, check=True, stdout=subprocess.DEVNULL)
    return shot, json.loads(report.read_text())


def headless_chart(work: Path, binary, palette, keys, name):
    """The headless host's picture of the chart: (width, height, rows of
    pixels, attribute rows)."""
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "pc" / "dos"))
    import png_image
    shot, report = headless_run(work, binary, palette, keys, name)
    image = png_image.read_png(shot)
    attributes = [bytes.fromhex(row) for row in report["attributes"]]
    return image.width, image.height, image.rows, attributes


def headless_cell_colours(headless, row, column):
    """The 6-bit colours of a text cell of the headless picture of the 80 x
    50 screen (8 x 8 pixels a cell, inside its border)."""
    width, height, rows, _ = headless
    left, top = (width - 80 * 8) // 2, (height - 50 * 8) // 2
    return {tuple(v >> 2 for v in rows[y][x][:3])
            for y in range(top + row * 8, top + row * 8 + 8) for x in range(left + column * 8, left + column * 8 + 8)}


# The chart's grid of colour pairs; the panel right of it animates (logo,
# clock, scrolling text) on each host's own clock.
GRID_COLUMNS = 65


def view_faults(console, headless, top):
    """Console cells of the chart's left 65 columns (`console`: their colour
    sets by row and column) whose colours are not those of the headless
    host's cell, the console's 25 rows showing the screen from row `top`
    (0-based) on. A blinking cell (the selection's frame) may be in either
    phase: the headless picture shows the visible one."""
    faults = []
    attributes = headless[3]
    for row in range(25):
        for column in range(GRID_COLUMNS):
            shown = console[row][column]
            want = headless_cell_colours(headless, top + row, column)
            blinks = attributes[top + row][column] & 0x80
            if shown != want and not (blinks and shown < want):
                faults.append(f"cell row {row + 1} (screen row {top + row + 1}), column {column + 1}: 6-bit "
                              f"colours {sorted(shown)}, the adapter's {sorted(want)}")
    return faults


def chart_faults(picture, headless):
    """The faults of the console's view of the chart where it is (the view
    follows what a key changed): the one of its 26 places that fits the
    headless host's cells best."""
    console = [[set(cell_colours(picture, row + 1, column + 1)) for column in range(GRID_COLUMNS)]
               for row in range(25)]
    top = min(range(26), key=lambda t: len(view_faults(console, headless, t)))
    return view_faults(console, headless, top)


def compare_chart(guest, work: Path, headless, name):
    """Screendumps of the open chart until its cells have the headless
    host's colours (a frame may still be on its way); the faults left."""
    deadline = time.monotonic() + STEP_GUARD_S
    while True:
        faults = chart_faults(guest.screendump(work / f"{name}.ppm"), headless)
        if not faults or time.monotonic() > deadline:
            return faults[:5] + ([f"... {len(faults) - 5} cells more"] if len(faults) > 5 else [])
        time.sleep(0.5)


def swatch_faults(picture, palette):
    """The palette swatches (swatch_lines) not in the DAC colour of their
    register's value."""
    faults = []
    for colour in range(16):
        counts = cell_colours(picture, 1, 1 + 2 * colour)
        shown = max(counts, key=counts.get)
        if shown != dac_colour_6bit(palette[colour]):
            faults.append(f"attribute colour {colour} shows 6-bit {shown}, "
                          f"not DAC {palette[colour]}'s {dac_colour_6bit(palette[colour])}")
    return faults


def main():
    reason, tools = missing()
    if reason:
        print(f"Linux console test skipped: {reason}")
        return SKIP_CODE
    # A step whose tool is not installed is left out, and said.
    for step in [s for s in STEPS if "needs" in s and shutil.which(s["needs"]) is None]:
        print(f"step {step['name']!r} left out: {step['needs']} is not installed (tools/install-deps)")
        STEPS.remove(step)
    work = Path(os.environ.get("PIGMENTO_VT_WORK") or "vt-work").resolve()
    work.mkdir(parents=True, exist_ok=True)
    initramfs = build_initramfs(work, tools)
    guest = Guest(work, tools, initramfs)
    faults = []
    try:
        guest.wait_for(b"VT-READY", BOOT_GUARD_S)
        for index, step in enumerate(STEPS):
            if "chart" in step:
                guest.wait_for(f"VT-STEP-{index}-STARTED".encode(), STEP_GUARD_S)
                faults += [f"step {step['name']!r}: {f}" for f in run_chart(guest, step["chart"])]
                if "compare" in step:
                    faults += [f"step {step['name']!r}: {f}"
                               for f in run_chart(guest, [(step["keys"], step["shown"], [])])]
                    headless = headless_chart(work, tools["binary"], step["compare"], step["keys"], f"headless-{index}")
                    faults += [f"step {step['name']!r}: {f}"
                               for f in compare_chart(guest, work, headless, f"chart-{index}")]
                    guest.sendkey(step["leave"])
                    # The palette the rule gives after Esc (the one before
                    # the chart) or Enter (the chart's), as the PC keeps it.
                    _, report = headless_run(work, tools["binary"], step["compare"], step["keys"] + [step["leave"]],
                                             f"headless-{index}-left")
                    step["swatches"] = report["adapter"]["palette"]
                guest.say("stop")
            said = guest.wait_for(f"VT-STEP-{index}-DONE".encode(), STEP_GUARD_S).decode(errors="replace")
            if "status=0" not in said:
                faults.append(f"step {step['name']!r}: the commands ended with {said.strip()}")
            picture = guest.screendump(work / f"step-{index}.ppm")
            if picture[:2] != (80 * CELL_WIDTH, 25 * CELL_HEIGHT):
                faults.append(f"step {step['name']!r}: the picture is {picture[0]} x {picture[1]}, "
                              "not the VGA's 80 x 25 text mode")
                break
            for cell in step["cells"]:
                faults += [f"step {step['name']!r}: {f}" for f in check_text(picture, *cell)]
            if "swatches" in step:
                faults += [f"step {step['name']!r}: {f}" for f in swatch_faults(picture, step["swatches"])]
            guest.go_on()
        guest.wait_for(b"VT-ALL-DONE", STEP_GUARD_S)
    finally:
        guest.close()
    for f in faults:
        print(f)
    print(f"{len(STEPS)} steps, pictures and serial log in {work}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
