#!/usr/bin/env python3
"""Prints the C++ literal of a text stored scrambled (each byte XOR the key).

Usage: tools/scramble.py "plain text" [more texts...]
The text is taken as code page 437 (characters outside it may be given as
\\xNN escapes). Decoding a stored literal: tools/scramble.py --decode '\\xf3...'.
"""
import sys

KEY = 0xA7  # ScrambleKey in src/app/display/text_output.h


# Code page 437 shows bytes 1-31 and 127 as pictures; Python's codec maps them
# to control characters, so the pictures are added here.
PICTURES = "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C" \
           "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
PICTURE_BYTES = {ch: i + 1 for i, ch in enumerate(PICTURES)}
PICTURE_BYTES["\u2302"] = 127


def to_bytes(text):
    raw = text.encode("latin-1", "backslashreplace").decode("unicode_escape")
    out = bytearray()
    for ch in raw:
        if ch in PICTURE_BYTES:
            out.append(PICTURE_BYTES[ch])
            continue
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
