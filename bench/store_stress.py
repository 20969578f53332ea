#!/usr/bin/env python3
"""Stress loops for what Pigmento keeps on disk, run by hand (not by ctest):

  python3 bench/store_stress.py build/pigmento save-kill [--runs 500] [--max-delay-ms 2]
      `pigmento R5 '$TINTS.BAT'` over a good TINTS.BAT, each run sent a
      signal (SIGKILL, SIGTERM, SIGHUP, SIGINT in turn) 0-2 ms after it
      starts (a slower build, as the sanitizers', needs a longer bound to
      be caught saving). A fault: TINTS.BAT is not the good file afterwards (empty,
      half-written), the machine file is not whole, or the file a hard
      link from the drive leads to outside it was written.
  python3 bench/store_stress.py build/pigmento concurrent [--runs 200]
      Rounds of three command-line runs at once, each changing its own part
      of the machine (R5, P0,..., !0), every other round over a machine
      file already there, the others with none yet. A fault: a round after
      which the machine file lacks one of the three changes.
  python3 bench/store_stress.py build/pigmento names [--runs 300] [--max-delay-ms 3]
      Rounds of four runs at once on one machine file by three names
      (a/m.json, b/../a/m.json, a link to it): R5, P0,33,44,55 and !0, each
      its own part of the machine, the one of them stopped (SIGTSTP) 0-3 ms
      after it starts and continued only once the others have ended; and a
      fourth, R5 again, sent SIGTERM, SIGINT or SIGHUP 0-3 ms after it
      starts (often in its save). Faults: a round after which the machine
      file lacks a change of the three, a run that ended otherwise than
      with status 0 (the signalled one: or by its signal), a run that said
      "not saved", a temporary file left beside the machine file.

Each prints the runs and faults, per kind; the status is 1 when any run
faulted.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGKILL, signal.SIGTERM, signal.SIGHUP, signal.SIGINT]


def environment(state):
    env = dict(os.environ)
    env["XDG_STATE_HOME"] = state
    env.pop("TERM", None)
    return env


def run(binary, args, cwd, env):
    return subprocess.run([binary, *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def machine_whole(state):
    path = os.path.join(state, "pigmento", "machine.json")
    if not os.path.exists(path):
        return True
    try:
        with open(path, encoding="utf-8") as f:
            json.load(f)
        return True
    except (ValueError, OSError):
        return False


def save_kill(binary, runs, max_delay):
    work = tempfile.mkdtemp(prefix="pigmento-save-kill-")
    try:
        state, drive = os.path.join(work, "state"), os.path.join(work, "drive")
        os.makedirs(drive)
        env = environment(state)
        run(binary, ["R5", "$TINTS.BAT"], drive, env)
        batch = os.path.join(drive, "TINTS.BAT")
        with open(batch, "rb") as f:
            good = f.read()
        outside = os.path.join(work, "secret")
        faults = {s.name: 0 for s in SIGNALS}
        counts = {s.name: 0 for s in SIGNALS}
        killed = {s.name: 0 for s in SIGNALS}  # runs the signal ended (the rest had ended before it)
        through_link = 0
        for i in range(runs):
            sig = SIGNALS[i % len(SIGNALS)]
            if i % 10 == 0:
                # Now and then the batch file is a hard link to one outside.
                with open(outside, "wb") as f:
                    f.write(b"SECRET")
                os.unlink(batch)
                os.link(outside, batch)
            proc = subprocess.Popen([binary, "R5", "$TINTS.BAT"], cwd=drive, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(random.uniform(0, max_delay))
            try:
                proc.send_signal(sig)
            except ProcessLookupError:
                pass
            proc.wait()
            counts[sig.name] += 1
            killed[sig.name] += proc.returncode == -sig
            with open(batch, "rb") as f:
                now = f.read()
            linked = os.path.exists(outside) and os.stat(outside).st_ino == os.stat(batch).st_ino
            if not ((linked and now == b"SECRET") or now == good) or not machine_whole(state):
                faults[sig.name] += 1
                if os.environ.get("STRESS_VERBOSE"):
                    print(f"run {i} {sig.name}: {len(now)} bytes {now[:40]!r}, linked {linked}, "
                          f"machine whole {machine_whole(state)}")
            if os.path.exists(outside):
                with open(outside, "rb") as f:
                    if f.read() != b"SECRET":
                        through_link += 1
                os.unlink(outside)
            if linked or now != good:  # a good file of its own for the next run
                os.unlink(batch)
                with open(batch, "wb") as f:
                    f.write(good)
        left = [n for n in os.listdir(drive) if n != "TINTS.BAT"]
        for name in SIGNALS:
            print(f"{name.name}: {counts[name.name]} runs ({killed[name.name]} ended by it), "
                  f"{faults[name.name]} faults")
        print(f"written through a hard link: {through_link}; left in the drive's folder: {len(left)}")
        return sum(faults.values()) + through_link
    finally:
        shutil.rmtree(work, ignore_errors=True)


def concurrent(binary, runs):
    work = tempfile.mkdtemp(prefix="pigmento-concurrent-")
    try:
        state = os.path.join(work, "state")
        env = environment(state)
        path = os.path.join(state, "pigmento", "machine.json")
        lost = 0
        changes = ("R5", "P0,33,44,55", "!0")
        fresh = {}
        # Each change alone on a fresh PC: what the machine file must hold of it.
        for change in changes:
            alone = os.path.join(work, "alone")
            shutil.rmtree(alone, ignore_errors=True)
            run(binary, [change], work, environment(alone))
            with open(os.path.join(alone, "pigmento", "machine.json"), encoding="utf-8") as f:
                fresh[change] = json.load(f)
        base = fresh_pc(binary, work)
        for i in range(runs):
            shutil.rmtree(state, ignore_errors=True)
            if i % 2:  # every other round over a machine file already there
                run(binary, ["!1"], work, env)
            procs = [subprocess.Popen([binary, *args], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                     for args in ([c] for c in changes)]
            for p in procs:
                p.wait()
            with open(path, encoding="utf-8") as f:
                m = json.load(f)
            ok = True
            for key in changes:
                for k, v in fresh[key].items():
                    if k == "time":  # the clock of each run
                        continue
                    if base.get(k) != v and m.get(k) != v and not merged_list(base.get(k), v, m.get(k)):
                        ok = False
            lost += 0 if ok else 1
        print(f"concurrent: {runs} rounds of 3 runs, {lost} rounds lost a change")
        return lost
    finally:
        shutil.rmtree(work, ignore_errors=True)


NAMES_CHANGES = (("a/m.json", "R5"), ("b/../a/m.json", "P0,33,44,55"), ("link.json", "!0"))
END_SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


def start(binary, args, cwd, env, err):
    # A process group of its own under this one's session, as a shell's
    # job: SIGTSTP stops it.
    return subprocess.Popen([binary, *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=err, process_group=0)


def wait_stopped(proc):
    # Until the kernel says it stopped (or it ended before the signal came).
    while proc.returncode is None:
        pid, status = os.waitpid(proc.pid, os.WUNTRACED | os.WNOHANG)
        if pid == proc.pid and os.WIFSTOPPED(status):
            return True
        if pid == proc.pid:
            proc.returncode = os.waitstatus_to_exitcode(status)  # ended: reaped here
            return False
        time.sleep(0.0005)
    return False


def names(binary, runs, max_delay):
    work = tempfile.mkdtemp(prefix="pigmento-names-")
    try:
        for folder in ("a", "b", "state"):
            os.makedirs(os.path.join(work, folder))
        os.symlink("a/m.json", os.path.join(work, "link.json"))
        env = environment(os.path.join(work, "state"))
        path = os.path.join(work, "a", "m.json")
        counts = {"rounds": 0, "lost": 0, "not saved": 0, "bad status": 0, "left": 0,
                  "stopped": 0, "stopped in a save": 0, "signalled": 0}
        for i in range(runs):
            if os.path.exists(path):
                os.unlink(path)
            if i % 2:
                run(binary, ["--machine", path, "R1"], work, env)
            errs = [tempfile.TemporaryFile() for _ in range(4)]
            procs = [start(binary, ["--machine", name, change], work, env, errs[k])
                     for k, (name, change) in enumerate(NAMES_CHANGES)]
            sig = END_SIGNALS[i % len(END_SIGNALS)]
            procs.append(start(binary, ["--machine", "link.json", "R5"], work, env, errs[3]))
            victim = procs[i % 3]
            time.sleep(random.uniform(0, max_delay))
            try:
                victim.send_signal(signal.SIGTSTP)
                procs[3].send_signal(sig)
            except ProcessLookupError:
                pass
            stopped = wait_stopped(victim)
            counts["stopped"] += stopped
            for p in procs:
                if p is not victim:
                    p.wait()
            if stopped:
                victim.send_signal(signal.SIGCONT)
            victim.wait()
            counts["signalled"] += procs[3].returncode == -sig
            for k, p in enumerate(procs):
                allowed = (0, -sig) if k == 3 else (0,)
                counts["bad status"] += p.returncode not in allowed
                errs[k].seek(0)
                counts["not saved"] += b"not saved" in errs[k].read()
                errs[k].close()
            with open(path, encoding="utf-8") as f:
                m = json.load(f)
            if m.get("border") != 5 or m.get("palette", [])[1:4] != [33, 44, 55] or m.get("blink") is not False:
                counts["lost"] += 1
                if os.environ.get("STRESS_VERBOSE"):
                    print(f"round {i}: border {m.get('border')}, palette {m.get('palette')}, blink {m.get('blink')}")
            counts["left"] += sum(".tmp" in n for n in os.listdir(os.path.join(work, "a")))
            counts["rounds"] += 1
        print(f"names: {counts['rounds']} rounds of 4 runs by three names; {counts['stopped']} runs stopped "
              f"(SIGTSTP) while the others ran, {counts['signalled']} ended by SIGTERM/SIGINT/SIGHUP; "
              f"{counts['lost']} rounds lost a change, {counts['not saved']} runs said \"not saved\", "
              f"{counts['bad status']} ended with another status, {counts['left']} temporaries left")
        return counts["lost"] + counts["not saved"] + counts["bad status"] + counts["left"]
    finally:
        shutil.rmtree(work, ignore_errors=True)


def merged_list(base, alone, now):
    # Lists (palette, DAC): every element a change set must be in the result.
    if not isinstance(alone, list) or not isinstance(now, list) or not isinstance(base, list):
        return False
    return len(alone) == len(now) == len(base) and all(
        a == b or n == a for a, b, n in zip(alone, base, now))


_fresh_cache = {}


def fresh_pc(binary, work):
    if binary not in _fresh_cache:
        alone = os.path.join(work, "fresh")
        shutil.rmtree(alone, ignore_errors=True)
        # A run that changes nothing of the PC's colours: a saved fresh PC.
        run(binary, ["!1"], work, environment(alone))
        with open(os.path.join(alone, "pigmento", "machine.json"), encoding="utf-8") as f:
            _fresh_cache[binary] = json.load(f)
    return _fresh_cache[binary]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary")
    parser.add_argument("loop", choices=["save-kill", "concurrent", "names"])
    parser.add_argument("--runs", type=int)
    parser.add_argument("--max-delay-ms", type=float)
    a = parser.parse_args()
    binary = os.path.abspath(a.binary)
    if a.loop == "save-kill":
        faults = save_kill(binary, a.runs or 500, (a.max_delay_ms or 2.0) / 1000)
    elif a.loop == "names":
        faults = names(binary, a.runs or 300, (a.max_delay_ms or 3.0) / 1000)
    else:
        faults = concurrent(binary, a.runs or 200)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
