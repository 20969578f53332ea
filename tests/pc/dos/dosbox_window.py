"""DOSBox's window on a virtual X display, driven as a user would: keys
and the mouse through xdotool. The display comes from xdisplay.py."""
import subprocess
import time
from pathlib import Path


def xdotool(*args) -> str:
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def wait_for(condition, what, seconds=30.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def window_of(process):
    def find():
        if process.poll() is not None:
            raise AssertionError("DOSBox ended before its window came up")
        found = subprocess.run(["xdotool", "search", "--name", "^DOSBox"], capture_output=True, text=True)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None
    return wait_for(find, "DOSBox's window")


def when_running(window, program="PIGMENTO"):
    # DOSBox names the running program in its window title.
    wait_for(lambda: program in xdotool("getwindowname", window), f"{program} to start")


def type_keys(window, keys, delay=0.2):
    xdotool("windowfocus", "--sync", window)
    for key in keys:
        xdotool("key", "--clearmodifiers", key)
        time.sleep(delay)


def take_screenshot(captures: Path) -> Path:
    """DOSBox's own screenshot (its key Ctrl-F5, kept from DOS) of the window
    that has the focus, once DOSBox has written all of it into `captures`.
    Not with --clearmodifiers: that would let go of a mouse button held
    meanwhile."""
    count = len(list(captures.glob("*.png")))
    xdotool("key", "ctrl+F5")
    wait_for(lambda: len(list(captures.glob("*.png"))) > count, "DOSBox's screenshot")
    path = sorted(captures.glob("*.png"))[-1]
    wait_for(lambda: path.stat().st_size > 0 and path.read_bytes().endswith(b"IEND\xaeB`\x82"), "the screenshot file")
    return path
