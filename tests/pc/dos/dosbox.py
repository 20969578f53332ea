"""Runs DOS programs in Debian's DOSBox, headless, for the DOSBox tests.

A run gets a fresh directory as drive C: holding the programs under test and
the files a test gives, executes a batch file there (echo off) and hands
back the directory afterwards. Every run is under `timeout`: an invalid
opcode hangs DOSBox instead of ending it.

Paths come from the environment that tests/pc/dos/CMakeLists.txt sets:
PIGMENTO_COM, PROBE_COM, SEAMCHK_COM (the DOS programs) and PIGMENTO_BINARY
(the Linux command, for the differential tests).
"""
import atexit
import os
import shutil
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

SKIP_CODE = 77  # what CTest's SKIP_RETURN_CODE is set to

CONF = """\
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[dos]
keyboardlayout=none
"""

DEFAULT_PALETTE = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]


def dosbox_missing():
    """A reason to skip, or None when DOSBox and the programs are there."""
    if shutil.which("dosbox") is None:
        return "dosbox is not installed (tools/install-deps installs it): DOSBox tests skipped"
    for var in ("PIGMENTO_COM", "PROBE_COM"):
        path = os.environ.get(var)
        if not path or not Path(path).is_file():
            return f"{var} ({path}) is not built: DOSBox tests skipped"
    return None


def main():
    """unittest.main() that ends with SKIP_CODE when DOSBox cannot run."""
    reason = dosbox_missing()
    if reason:
        print(reason)
        raise SystemExit(SKIP_CODE)
    unittest.main()


class Run:
    """What a DOSBox run left on drive C:."""

    def __init__(self, drive: Path, log: str, timed_out: bool):
        self.drive = drive
        self.log = log
        self.timed_out = timed_out

    def file(self, name: str) -> bytes:
        # Files that DOS creates show on the host in upper case.
        path = self.drive / name.upper()
        if not path.exists():
            path = self.drive / name
        return path.read_bytes()

    def has(self, name: str) -> bool:
        return (self.drive / name.upper()).exists() or (self.drive / name).exists()

    def status(self, name: str) -> int:
        """The exit status that `errorlevel_lines(name)` recorded."""
        return int(self.file(name).split()[-1])

    def probe(self, name: str) -> dict:
        """A PROBE.COM state file: name -> list of numbers; rows under 'screen'."""
        state = {"screen": [], "screen_attributes": []}
        for raw in self.file(name).split(b"\r\n"):
            if not raw:
                continue
            if raw.startswith(b"row "):
                head, _, text = raw.partition(b"|")
                state["screen_attributes"].append(head.split()[2].decode())
                state["screen"].append(text.decode("cp437"))
                continue
            words = raw.decode("ascii").split()
            state[words[0]] = [int(w) for w in words[1:]]
        return state


def run_dos(lines, files=None, programs=("PIGMENTO_COM", "PROBE_COM"), timeout=60,
            workdir=None, conf_extra="", env_extra=None, keep_going=None) -> Run:
    """Runs `lines` as RUN.BAT on a fresh drive C: and returns the drive.

    files: name -> bytes to put on the drive first. programs: environment
    variables naming .COM files to copy there. conf_extra: more DOSBox
    configuration. env_extra: environment on top (SDL_VIDEODRIVER=x11 shows
    the window). keep_going: called with the DOSBox process while it runs
    (interactive tests send keys from it)."""
    drive = Path(tempfile.mkdtemp(prefix="dosbox-", dir=workdir or os.environ.get("PIGMENTO_DOS_WORK")))
    if not os.environ.get("PIGMENTO_DOS_KEEP"):  # set it to look at the drives afterwards
        atexit.register(shutil.rmtree, drive, True)
        atexit.register(shutil.rmtree, drive.parent / (drive.name + "-home"), True)
    for var in programs:
        src = Path(os.environ[var])
        shutil.copy(src, drive / src.name.upper())
    for name, data in (files or {}).items():
        (drive / name).write_bytes(data)
    (drive / "RUN.BAT").write_bytes(("@echo off\r\n" + "\r\n".join(lines) + "\r\n").encode("cp437"))
    home = drive.parent / (drive.name + "-home")
    home.mkdir()
    conf = home / "dosbox.conf"
    conf.write_text(CONF + conf_extra)
    env = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    env.update(env_extra or {})
    command = ["timeout", "-k", "5", str(timeout), "dosbox", "-conf", str(conf),
               "-c", f"mount c {drive}", "-c", "c:", "-c", "CALL RUN", "-c", "exit"]
    # A session of its own: a failed test ends DOSBox too, not only
    # `timeout` (DOSBox would hold the output pipe open and hang the test).
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    if keep_going:
        try:
            keep_going(process)
        except BaseException:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            raise
    try:
        out, _ = process.communicate(timeout=timeout + 10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
    return Run(drive, out.decode(errors="replace"), process.returncode == 124)


def errorlevel_lines(name: str):
    """Batch lines that leave the last program's exit status in file `name`,
    read back by `Run.status`. IF ERRORLEVEL n holds for every status of n or
    more; DOSBox's shell opens the redirection even when the condition fails,
    hence appending: the file ends with the line of the status."""
    return [f"IF ERRORLEVEL {n} ECHO {n} >>{name}" for n in range(256)]
