#!/usr/bin/env python3
"""Prints the C++ literal of a text stored scrambled (each byte XOR the key).

Usage: tools/scramble.py "plain text" [more texts...]
The text is taken as code page 437 (characters outside it may be given as
\\xNN escapes). Decoding a stored literal: tools/scramble.py --decode '\\xf3...'.
"""
import sys

KEY = 0xA7  # ScrambleKey in src/app/display/text_output.h


def to_bytes(text):
    raw = text.encode("latin-1", "backslashreplace").decode("unicode_escape")
    out = bytearray()
    for ch in raw:
        try:
            out += ch.encode("cp437")
        except UnicodeEncodeError:
            out.append(ord(ch) & 0xFF)
    return bytes(out)


def literal(data):
    return '"' + "".join("\\x%02X" % b for b in data) + '"'


def main(argv):
    if len(argv) >= 2 and argv[0] == "--decode":
        for arg in argv[1:]:
            data = bytes(b ^ KEY for b in to_bytes(arg))
            print(data.decode("cp437"))
        return 0
    if not argv:
        print(__doc__, file=sys.stderr)
        return 2
    for arg in argv:
        data = bytes(b ^ KEY for b in to_bytes(arg))
        print("%s  // %d: %s" % (literal(data), len(data), arg))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
