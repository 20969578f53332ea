"""Command-line cases shared by the DOSBox tests and the differential tests.

A case gives the parameters, the adapter state before the run and what the
run must leave: standard output (redirected to a file), adapter state as
PROBE.COM reads it at the ports, saved files, exit status and text that
must appear on the screen.
"""
from dataclasses import dataclass, field
from typing import Optional

DEFAULT_PALETTE = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]

TEST = b" \x1b[1D"    # the ANSI driver test: a blank and cursor-left
RESET = b"\x1b[0m"    # SGR reset, written before every colour sequence
INVALID = "Ooops... Invalid Parameter! But don't worry..."


def colour(sgr: bytes) -> bytes:
    """Standard output of one colour parameter."""
    return TEST + RESET + sgr


def settings(border: int, palette) -> bytes:
    """The line that '$' saves."""
    return b"Pigmento R%02d P%s\r\n" % (border, ",".join("%03d" % v for v in palette).encode())


@dataclass
class Start:
    palette: list = field(default_factory=lambda: list(DEFAULT_PALETTE))
    border: int = 0
    blink: int = 1
    loading: int = 1

    def probe_set(self) -> str:
        values = [*self.palette, self.border, self.blink, self.loading]
        return "PROBE SET " + ",".join(str(v) for v in values)

    def machine(self) -> dict:
        """The same start as a machine file of the headless host."""
        return {"palette": self.palette, "border": self.border, "blink": bool(self.blink),
                "palette_loading": bool(self.loading)}


@dataclass
class Case:
    name: str
    args: str
    stdout: bytes = b""
    palette: Optional[list] = None      # None: as at the start
    border: Optional[int] = None
    blink: Optional[int] = None
    loading: int = 0                    # start-up switches default-palette loading off
    files: dict = field(default_factory=dict)
    status: int = 0
    screen: Optional[str] = None        # text that must be on the screen afterwards
    start: Start = field(default_factory=Start)
    before: list = field(default_factory=list)  # batch lines run first


REVERSED = list(reversed(DEFAULT_PALETTE))
ODD_START = Start(palette=REVERSED, border=5, blink=0, loading=0)

CASES = [
    Case("help example", "HI !0 R33 P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63",
         stdout=colour(b"\x1b[47;30;1m"), palette=DEFAULT_PALETTE, border=33, blink=0,
         start=Start(palette=REVERSED, border=2)),
    Case("letter case", "ck CK cK", stdout=colour(b"\x1b[42;32;1m") * 3),
    Case("blink letter", "CKB ckb CKBX",
         stdout=colour(b"\x1b[42;32;5;1m") * 2 + colour(b"\x1b[42;32;1m")),
    Case("colour table", "AH BO BOB EP HA AN",
         stdout=colour(b"\x1b[40;37m") + colour(b"\x1b[44;33;1m") + colour(b"\x1b[44;33;5;1m")
         + colour(b"\x1b[41;37;1m") + colour(b"\x1b[47;30m") + colour(b"\x1b[40;35;1m")),
    # A refusal ends with status 1, unlike an orderly end.
    Case("bad third letter", "CKX", screen=INVALID, status=1),
    *[Case(f"invalid {p}", p, screen=INVALID, status=1)
      for p in ["IA", "A1", "0A", "#A", "T", "R", "P", "!", "$", "!2"]],
    Case("colours then invalid", "AP ZZ R7", stdout=colour(b"\x1b[40;37;1m"), screen=INVALID, status=1),
    Case("invalid stops the rest", "R7 QQ R9", border=7, screen=INVALID, status=1),
    Case("blink off then on", "!0 !1", blink=1, start=Start(blink=0)),
    Case("blink digit then text", "!0xyz", blink=0),
    Case("border hex", "R$3F", border=63),
    Case("border not a number", "Rx", border=0, start=Start(border=9)),
    Case("border low bits", "R300", border=44),
    Case("border negative", "R-1", border=255),
    Case("border unchecked", "R64", border=64),
    Case("palette short list", "P1,2,3", palette=[1, 2, 3] + [0] * 13),
    Case("palette empty first", "P,5", palette=[0, 5] + [0] * 14),
    Case("palette beyond sixteen", "P1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
         palette=list(range(1, 17))),
    Case("palette keeps border", "R12 P7", palette=[7] + [0] * 15, border=12),
    # The value goes to the adapter unchanged and the saved line keeps it. A
    # real VGA's palette registers hold 6 bits (99 reads back as 35); DOSBox
    # keeps all 8: the tests compare the low 6 bits.
    Case("palette value above 63", "P99 $P99.BAT", palette=[99] + [0] * 15,
         files={"P99.BAT": settings(0, [99] + [0] * 15)}),
    Case("save", "R5 $TINTS.BAT", border=5, files={"TINTS.BAT": settings(5, DEFAULT_PALETTE)}),
    Case("save after border", "R9 $AFTER.BAT", border=9, files={"AFTER.BAT": settings(9, DEFAULT_PALETTE)}),
    Case("save before border", "$BEFORE.BAT R9", border=9, start=Start(border=7),
         files={"BEFORE.BAT": settings(7, DEFAULT_PALETTE)}),
    Case("save the start palette", "$B.BAT", start=ODD_START,
         files={"B.BAT": settings(5, REVERSED)}),
    Case("save lower-case name", "R1 $low.bat", border=1, files={"LOW.BAT": settings(1, DEFAULT_PALETTE)}),
    Case("save to a missing folder", "R3 $NOWHERE\\A.BAT", border=3, status=3, screen="Runtime error 3 at "),
    # TT puts back the BIOS's colours and leaves palette loading on; the
    # screen is kept.
    Case("reset", "TT", palette=DEFAULT_PALETTE, border=0, blink=1, loading=1, start=ODD_START,
         before=["ECHO KEEP THIS LINE"], screen="KEEP THIS LINE"),
    Case("reset lower case", "tt", palette=DEFAULT_PALETTE, border=0, blink=1, loading=1, start=ODD_START),
    Case("reset any second", "Tx R4", palette=DEFAULT_PALETTE, border=4, blink=1, loading=1,
         start=ODD_START),
]
