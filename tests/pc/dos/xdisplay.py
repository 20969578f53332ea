"""A private virtual X display (Xvfb) for the tests that need a window.

Xvfb picks a free display number itself and writes it to a pipe once it
accepts connections (-displayfd), so parallel runs never race for a number
and no client connects before the server is there. -noreset keeps it up
when its last client leaves: by default the server resets then, and a
client that connects in that moment is refused ("Couldn't open X11
display").

    with private_display() as display:   # DISPLAY is set inside
        ...
"""
import contextlib
import os
import select
import shutil
import subprocess

SCREEN = "1024x768x24"
START_SECONDS = 60  # a loaded machine may take long to start a server


def missing_tools(*tools):
    """A reason to skip, or None when Xvfb and `tools` are installed."""
    for tool in ("Xvfb", *tools):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (tools/install-deps installs it): tests on a virtual display skipped"
    return None


def _read_display_number(pipe, server):
    text = b""
    while not text.endswith(b"\n"):
        ready, _, _ = select.select([pipe], [], [], START_SECONDS)
        if not ready:
            raise RuntimeError(f"Xvfb named no display within {START_SECONDS} s")
        chunk = os.read(pipe, 64)
        if not chunk:
            raise RuntimeError(f"Xvfb ended before it named a display (status {server.wait()})")
        text += chunk
    return int(text)


@contextlib.contextmanager
def private_display(screen=SCREEN):
    """Starts a server of its own, sets DISPLAY to it, stops it at the end."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp", "-screen", "0", screen],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    saved = os.environ.get("DISPLAY")
    try:
        number = _read_display_number(read_end, server)
        os.environ["DISPLAY"] = f":{number}"
        yield os.environ["DISPLAY"]
    finally:
        os.close(read_end)
        if saved is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = saved
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
