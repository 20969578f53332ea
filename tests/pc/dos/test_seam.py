"""The seam over a real PC, the start-up code and the run-time helpers,
checked from inside DOSBox by SEAMCHK.COM (tests/pc/dos/seam_check.cpp)."""
import unittest

import dosbox


class SeamTest(unittest.TestCase):
    def test_seam_checks_pass_on_dirty_memory(self):
        # SEAMCHK FILL leaves 55h in the memory the next program's .bss takes.
        run = dosbox.run_dos(["SEAMCHK FILL", "SEAMCHK WORD1  w2 >OUT.TXT", *dosbox.errorlevel_lines("E.TXT")],
                             programs=("SEAMCHK_COM",))
        self.assertFalse(run.timed_out, "DOSBox hung")
        lines = run.file("OUT.TXT").decode("ascii", "replace").split("\r\n")
        failed = [line for line in lines if line.startswith("FAIL")]
        self.assertEqual(failed, [])
        self.assertIn("dos string out", lines)
        self.assertEqual(lines[-2:], ["done", ""], "the checks did not all run")
        self.assertGreater(sum(line.startswith("ok ") for line in lines), 25)
        self.assertEqual(run.status("E.TXT"), 0)


if __name__ == "__main__":
    dosbox.main()
