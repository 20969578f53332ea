"""DOSBox's window on a virtual X display, driven as a user would: keys
and the mouse through xdotool. The display comes from xdisplay.py."""
import subprocess
import time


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
