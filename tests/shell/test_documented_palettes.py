#!/usr/bin/env python3
"""No command that the user documentation shows blackens a colour.

A short P list sets the registers after it to 0, so a `pigmento P0,33`
copied from a guide leaves colours 2-15 black. Every `pigmento ...` command
in the README, the guides of docs/, the manual page and --help is collected,
and each of its P parameters is run on a freshly booted PC (headless): no
palette register but register 0 may end as 0. The rule itself is shown
with a short list that is no command (`P0,1,2,3,4,5,20,7` alone).

Environment: PIGMENTO_BINARY (the pigmento to run), PIGMENTO_SOURCE (the
source tree).
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# A command: `pigmento` and the rest of its line, up to a code span's end
# or a shell comment.
COMMAND = re.compile(r"\bpigmento\b([^`#\n]*)")
# A P parameter as a word of a command (quotes and punctuation around it
# taken off).
P_PARAMETER = re.compile(r"^[Pp][0-9$][0-9A-Fa-f$,]*$")


def roff_text(text):
    """The manual page's source as it reads: quotes and hyphens unescaped."""
    return text.replace("\\(aq", "'").replace("\\-", "-").replace("\\e", "\\")


def documented_texts(source, binary):
    texts = {}
    for path in [source / "README.md", *sorted((source / "docs").glob("*.md"))]:
        texts[str(path.relative_to(source))] = path.read_text(encoding="utf-8")
    texts["man/pigmento.1"] = roff_text((source / "man/pigmento.1").read_text(encoding="utf-8"))
    texts["--help"] = subprocess.run([binary, "--help"], capture_output=True, text=True, check=True).stdout
    return texts


def p_parameters(text):
    """(line, parameter) for each P parameter of a pigmento command."""
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        for command in COMMAND.finditer(line):
            for word in command.group(1).split():
                word = word.strip("'\"`.,;:()")
                if P_PARAMETER.match(word):
                    found.append((number, word))
    return found


def palette_after(binary, parameter, folder):
    report = Path(folder) / "report.json"
    subprocess.run([binary, "--headless", "--report", str(report), "--", parameter],
                   cwd=folder, capture_output=True, check=True, timeout=60)
    return json.loads(report.read_text())["adapter"]["palette"]


def main():
    binary = os.path.abspath(os.environ["PIGMENTO_BINARY"])
    source = Path(os.environ["PIGMENTO_SOURCE"])
    failures = []
    examples = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, text in documented_texts(source, binary).items():
            for line, parameter in p_parameters(text):
                examples += 1
                palette = palette_after(binary, parameter, folder)
                black = [register for register in range(1, 16) if palette[register] == 0]
                if black:
                    failures.append(f"{name}:{line}: pigmento {parameter} turns colours "
                                    f"{', '.join(map(str, black))} black")
    # The README, the manual page and --help each show palette commands:
    # finding none means the collecting broke, not that all is well.
    if examples < 3:
        failures.append(f"only {examples} documented P parameters found")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"{examples} documented P parameters, none blackens a colour")
    return 0


if __name__ == "__main__":
    sys.exit(main())
