#!/usr/bin/env python3
"""What keeping the state costs on a real disk beside tmpfs, run by hand (not by ctest):

  python3 bench/state_disk_bench.py build/pigmento [--pairs 300] [--disk DIR] [--tmpfs DIR]

Paired runs of the same command line, one with its state folder and current
directory on a real disk (DIR, default: /var/tmp), one on
tmpfs (default: /dev/shm, or a tmpfs mounted for the run when root and
/dev/shm is none), in turn, after one run on each that made the machine
file. Each run's CPU time (user + system, from wait4) and wall time are
summed per side; the ratios disk / tmpfs are the figures:

  R5            a run that changes nothing after the first: it writes nothing
                (no machine file, no sync), so the disk should cost nothing
  R5 $T.BAT     a run that writes its batch file (synced, renamed, the
                folder synced): what a save the user asked for costs

Goal: the first at most 1.15x the CPU and 1.25x the wall time on the disk.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def file_system(path):
    return subprocess.run(["stat", "-f", "-c", "%T", path], capture_output=True, text=True,
                          check=False).stdout.strip()


def tmpfs_folder(wanted):
    """A folder on tmpfs and what to undo after; None when there is none."""
    if wanted:
        return wanted, None
    if file_system("/dev/shm") == "tmpfs":
        return tempfile.mkdtemp(prefix="pigmento-bench-", dir="/dev/shm"), None
    if os.geteuid() == 0:
        at = tempfile.mkdtemp(prefix="pigmento-bench-tmpfs-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "tmpfs", at], check=True)
        return at, at
    return None, None


def one_run(binary, args, folder):
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(folder, "state"))
    env.pop("TERM", None)
    start = time.perf_counter()
    proc = subprocess.Popen([binary, *args], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)  # reaped here, for its rusage
    if proc.returncode != 0:
        raise SystemExit(f"pigmento {' '.join(args)} in {folder} ended with {proc.returncode}")
    return usage.ru_utime + usage.ru_stime, wall


def paired(binary, args, disk, tmpfs, pairs):
    totals = {"disk": [0.0, 0.0], "tmpfs": [0.0, 0.0]}
    for folder in (disk, tmpfs):
        one_run(binary, args, folder)  # the machine file made
    for i in range(pairs):
        order = (("disk", disk), ("tmpfs", tmpfs)) if i % 2 == 0 else (("tmpfs", tmpfs), ("disk", disk))
        for side, folder in order:
            cpu, wall = one_run(binary, args, folder)
            totals[side][0] += cpu
            totals[side][1] += wall
    d, t = totals["disk"], totals["tmpfs"]
    print(f"{' '.join(args):12} disk {d[0] / pairs * 1e3:6.2f} ms CPU {d[1] / pairs * 1e3:6.2f} ms wall | "
          f"tmpfs {t[0] / pairs * 1e3:6.2f} ms CPU {t[1] / pairs * 1e3:6.2f} ms wall | "
          f"disk / tmpfs: CPU {d[0] / t[0]:.2f}x, wall {d[1] / t[1]:.2f}x")
    return d[0] / t[0], d[1] / t[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("--pairs", type=int, default=300)
    parser.add_argument("--disk", help="a folder on a real disk")
    parser.add_argument("--tmpfs", help="a folder on tmpfs")
    a = parser.parse_args()
    binary = os.path.abspath(a.binary)
    tmpfs_at, mounted = tmpfs_folder(a.tmpfs)
    if tmpfs_at is None:
        print("no tmpfs here (/dev/shm is none, and mounting one needs root)")
        return 77
    disk_at = tempfile.mkdtemp(prefix="pigmento-bench-", dir=a.disk or "/var/tmp")
    try:
        print(f"disk: {disk_at} ({file_system(disk_at)}); tmpfs: {tmpfs_at} ({file_system(tmpfs_at)}); "
              f"{a.pairs} pairs each")
        cpu, wall = paired(binary, ["R5"], disk_at, tmpfs_at, a.pairs)
        paired(binary, ["R5", "$T.BAT"], disk_at, tmpfs_at, a.pairs)
        met = cpu <= 1.15 and wall <= 1.25
        print(f"goal (a run that changes nothing: CPU <= 1.15x, wall <= 1.25x): {'met' if met else 'NOT met'}")
        return 0 if met else 1
    finally:
        shutil.rmtree(disk_at, ignore_errors=True)
        if mounted:
            subprocess.run(["umount", mounted], check=False)
            os.rmdir(mounted)
        elif tmpfs_at != a.tmpfs:
            shutil.rmtree(tmpfs_at, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
